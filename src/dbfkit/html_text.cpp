// Escaping, decoding and safe names for dbfkit html.
#include "dbfkit/html_text.h"

#include <set>

#include "util/text.h"

namespace {

// Appends one character of UTF-8 text, escaped; control characters show
// as "?", so that no byte of a file can end or change the markup.
void put_escaped(std::string& out, char c) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default:
        if ((static_cast<unsigned char>(c) < 0x20) || c == 0x7F) out += '?';
        else out += c;
    }
}

// The length of the UTF-8 character starting at s[i], 0 when none starts there.
size_t utf8_length(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string html_escape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) put_escaped(out, c);
    return out;
}

void html_put_table_text(std::string& out, plat::TextDecoder& page, std::string_view raw) {
    // Names are mostly plain letters and digits: they go as they stand.
    bool plain = true;
    for (char c : raw) {
        const unsigned char u = static_cast<unsigned char>(c);
        plain = plain && u >= 0x20 && u < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
    }
    if (plain) {
        out.append(raw);
        return;
    }
    std::string utf8;
    plat::decode_append(page, utf8, raw);
    for (char c : utf8) put_escaped(out, c);
}

std::string html_table_text(plat::TextDecoder& page, std::string_view raw) {
    std::string out;
    html_put_table_text(out, page, raw);
    return out;
}

std::string html_file_text(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        if (static_cast<unsigned char>(raw[i]) < 0x80) {
            put_escaped(out, raw[i++]);
            continue;
        }
        size_t n = utf8_length(raw, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(raw.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string html_id(std::string_view name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_') {
            out += c;
        } else {
            out += '-';
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

std::vector<std::string> html_page_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::set<std::string> taken;   // lower case: unique on a file system that ignores case
    for (const std::string& name : names) {
        std::string upper = name;
        str_upper(upper);
        // Long names are cut (at a whole "-XX"), so that a page name stays
        // well below the file system's limit.
        std::string base = "db-" + html_id(upper);
        if (base.size() > 96) {
            base.resize(96);
            size_t dash = base.find_last_of('-');
            if (dash != std::string::npos && dash + 3 > base.size()) base.resize(dash);
        }
        std::string page = base;
        for (int n = 2;; ++n) {
            std::string key = page;
            for (char& c : key)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (taken.insert(key).second) break;
            page = base + "-" + std::to_string(n);
        }
        out.push_back(page + ".html");
    }
    return out;
}
