// Starting program files as children: exit status, death by a signal, a
// file that cannot be run, and the environment handed to the child.
#include "platform/spawn.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(Spawn, ReturnsTheExitStatusOrSignal) {
    const std::vector<std::string> env = plat::environment_with();
    struct Case { std::vector<std::string> argv; int want; };
    const Case cases[] = {
        {{"/bin/sh", "-c", "exit 0"}, 0},
        {{"/bin/sh", "-c", "exit 7"}, 7},
        {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + 15},
        {{"/nonexistent/program"}, -1},   // cannot be started: not 127 from the child
        {{"sh", "-c", "exit 0"}, -1},     // a bare name is not searched
        {{}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::spawn_wait(c.argv, env), c.want) << (c.argv.empty() ? "" : c.argv.back());
}

TEST(Spawn, ChildSeesExactlyTheEnvironmentGiven) {
    EXPECT_EQ(plat::spawn_wait({"/bin/sh", "-c", "test \"$KORAL_T\" = 'a b' && test -z \"$KORAL_U\""},
                               {"KORAL_T=a b"}),
              0);
}

TEST(Spawn, EnvironmentWithReplacesOneVariable) {
    ::setenv("KORAL_SPAWN_T", "old", 1);
    const std::vector<std::string> env = plat::environment_with("KORAL_SPAWN_T", "new");
    EXPECT_EQ(std::count(env.begin(), env.end(), "KORAL_SPAWN_T=new"), 1);
    EXPECT_EQ(std::count(env.begin(), env.end(), "KORAL_SPAWN_T=old"), 0);
    EXPECT_EQ(std::count_if(env.begin(), env.end(),
                            [](const std::string& e) { return e.rfind("KORAL_SPAWN_T=", 0) == 0; }),
              1);
    const std::vector<std::string> all = plat::environment_with();
    EXPECT_EQ(std::count(all.begin(), all.end(), "KORAL_SPAWN_T=old"), 1);
    ::unsetenv("KORAL_SPAWN_T");
}

}  // namespace
