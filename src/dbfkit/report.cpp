// Error recording and messages of dbfkit: the kit's error handler is replaced
// by one that only keeps the message, and the commands report it themselves.
#include <cstdio>

#include "dbfkit/export_values.h"
#include "dbfkit/tool.h"

ToolState& tool_state() {
    static ToolState state;
    return state;
}

static void record_kit_error(int number, const char* text) {
    ToolState& s = tool_state();
    s.number = number;
    s.text = text ? text : "";
}

void install_error_handler() { kit_set_error_handler(record_kit_error); }

void clear_kit_error() { tool_state() = ToolState{}; }

int fail(const std::string& message) {
    std::fprintf(stderr, "dbfkit: %s\n", printable(message).c_str());
    return EXIT_FAIL;
}

int fail_kit(const std::string& what) {
    const ToolState& s = tool_state();
    int number = s.number ? s.number : kit_error();
    std::string why = s.text;
    const char* generic = number ? kit_error_text(number) : nullptr;
    if (why.empty() && generic) why = generic;
    if (why.empty()) why = "failed";
    std::string message = what + ": " + why;
    if (number) message += " (kit error " + std::to_string(number) + ")";
    return fail(message);
}

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += '?';
            continue;
        }
        // The tables' text is in code page 437; the terminal takes UTF-8.
        append_utf8(out, std::string_view(&c, 1));
    }
    return out;
}
