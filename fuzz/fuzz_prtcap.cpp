// libFuzzer part for the printer capability file: arbitrary bytes read as
// a prtcap. Every listed printer is loaded, and a name taken from the
// input; each load must end in a result code with the capability set
// within its bounds (no string beyond 128 bytes, a page of at most 255 by
// 255 cells).
#include "print/prtcap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

void fuzz_prtcap(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto check = [] {
        for (const prt::Capability& c : prt::prtcap_state().caps)
            if (c.bytes.size() > prt::MAX_CAP_BYTES || (!c.defined && !c.bytes.empty())) std::abort();
        if (prt::page_lines() > 255 || prt::page_cols() > 255) std::abort();
    };
    const auto names = prt::list_printers_text(text);
    if (names.size() > prt::MAX_PRINTERS) std::abort();
    for (const std::string& name : names) {
        const int r = prt::load_printer_text(text, name);
        if (r < -2 || r > 0) std::abort();
        check();
    }
    // A name from the first line of the input, found or not.
    const std::string first = text.substr(0, text.find('\n')).substr(0, 64);
    const int r = prt::load_printer_text(text, first);
    if (r < -2 || r > 0) std::abort();
    check();
}
