// Control-string values of the capability file: the written escapes turned
// into the bytes sent to the printer.
#include "print/prtcap.h"

namespace prt {

std::string convert_escapes(const std::string& value) {
    std::string out;
    const std::size_t n = value.size();
    for (std::size_t i = 0; i < n && out.size() < MAX_CAP_BYTES; ++i) {
        const char c = value[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 == n) {            // a lone backslash at the end stands for itself
            out += '\\';
            break;
        }
        const char e = value[++i];
        switch (e) {
        case 'E': out += char(27); break;
        case 'S': out += ' '; break;
        case 'b': out += char(8); break;
        case 'f': out += char(12); break;
        case 'n': out += char(10); break;
        case 'r': out += char(13); break;
        case 't': out += char(9); break;
        default:
            if (e >= '0' && e <= '7') {
                unsigned v = 0;
                int digits = 0;
                while (digits < 3 && i < n && value[i] >= '0' && value[i] <= '7') {
                    v = v * 8 + unsigned(value[i] - '0');
                    ++i;
                    ++digits;
                }
                --i;                 // the loop's ++i steps past the last digit
                out += char(v & 0xFF);   // \400 to \777 keep their low eight bits
            } else {
                out += e;
            }
        }
    }
    return out;
}

}  // namespace prt
