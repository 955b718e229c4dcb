// Tests that need an outside program or module (Ghostscript, Perl's
// XBase::Index, python3-dbfread, ...): where it is missing the test is
// skipped on a developer's machine, but fails where CI is set, since the
// CI machine installs every such tool (scripts/deps.sh --tests) and a missing one
// there is a broken set-up, not a reason to pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testtools {

// True when the shell finds the command along PATH.
inline bool on_path(const std::string& command) {
    const std::string cmd = "command -v '" + command + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

}  // namespace testtools

// Ends the test when `present` is false: a failure under CI, a skip elsewhere.
// `what` names the tool and, best, the package that brings it.
#define REQUIRE_TOOL(present, what)                                                   \
    do {                                                                              \
        if (!(present)) {                                                             \
            if (::testtools::in_ci()) FAIL() << what << " is needed (scripts/deps.sh --tests)"; \
            GTEST_SKIP() << what << " is not installed";                              \
        }                                                                             \
    } while (0)
