// The value writers of dbfkit's exports, part of fuzz_open: any bytes read
// as a number, a date, a logical or a Visual FoxPro binary field, and any
// text quoted as an SQL string or name. What comes out must be what the
// exports promise: a plain number, a real YYYY-MM-DD day, T or F, and
// literals that give back exactly the text they quote.
#include "fuzz_export.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dbfkit/export_values.h"
#include "dbfkit/sql_text.h"

namespace {

[[noreturn]] void finding(const char* what, std::string_view in, const std::string& out) {
    std::fprintf(stderr, "fuzz_export: %s: in [%.*s] out [%s]\n", what, int(in.size()), in.data(), out.c_str());
    std::abort();
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// -?D+(.D+)?
bool plain_number(const std::string& s) {
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    const size_t start = i;
    while (i < s.size() && digit(s[i])) ++i;
    if (i == start) return false;
    if (i == s.size()) return true;
    if (s[i++] != '.') return false;
    const size_t frac = i;
    while (i < s.size() && digit(s[i])) ++i;
    return i > frac && i == s.size();
}

// The digits of a text, in order.
std::string digits_of(std::string_view s) {
    std::string d;
    for (char c : s)
        if (digit(c)) d += c;
    return d;
}

void check_number(std::string_view raw) {
    std::string out;
    if (parse_number(raw, out) != Parsed::Value) return;
    if (!plain_number(out)) finding("a number that is not plain", raw, out);
    // The value is the one stored: the same digits, a zero put before a
    // bare point at most.
    const std::string in = digits_of(raw), got = digits_of(out);
    if (got != in && got != "0" + in) finding("a number with other digits", raw, out);
}

void check_date(std::string_view raw) {
    std::string out;
    if (parse_date(raw, out) != Parsed::Value) return;
    if (out.size() != 10 || out[4] != '-' || out[7] != '-' || digits_of(out) != digits_of(raw))
        finding("a date not as YYYY-MM-DD of its digits", raw, out);
    const int month = std::atoi(out.substr(5, 2).c_str()), day = std::atoi(out.substr(8, 2).c_str());
    if (month < 1 || month > 12 || day < 1 || day > 31) finding("a date of no day", raw, out);
}

void check_logical(std::string_view raw) {
    std::string out;
    if (parse_logical(raw, out) == Parsed::Value && out != "T" && out != "F") finding("a logical not T or F", raw, out);
}

void check_binary(std::string_view raw) {
    if (raw.size() < 8) return;
    for (char type : {'I', 'B', 'Y', 'T'}) {
        std::string out;
        if (parse_binary(type, raw, out) != Parsed::Value) continue;
        if (type == 'T') {
            if (out.size() < 19 || out[4] != '-' || out[10] != ' ' || out[13] != ':') finding("a time stamp out of form", raw, out);
            continue;
        }
        // B may come as 1e+300: SQL reads that form too.
        const bool number = type == 'B' ? out.find_first_not_of("0123456789-.e+") == std::string::npos : plain_number(out);
        if (!number || out.empty()) finding("a binary number SQL cannot read", raw, out);
    }
}

// The text an SQL string expression gives back: 'literals' with '' inside,
// joined by || to char(13) or chr(13).
bool unquote_string(const std::string& sql, std::string& text) {
    text.clear();
    size_t i = 0;
    for (;;) {
        if (sql.compare(i, 8, "char(13)") == 0) {
            text += '\r';
            i += 8;
        } else if (sql.compare(i, 7, "chr(13)") == 0) {
            text += '\r';
            i += 7;
        } else {
            if (i >= sql.size() || sql[i] != '\'') return false;
            for (++i;; ++i) {
                if (i >= sql.size()) return false;
                if (sql[i] != '\'') {
                    text += sql[i];
                } else if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                    text += '\'';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        if (i == sql.size()) return true;
        if (sql.compare(i, 2, "||") != 0) return false;
        i += 2;
    }
}

void check_sql_text(std::string_view text) {
    for (Dialect d : {Dialect::Sqlite, Dialect::Postgresql}) {
        const std::string sql = sql_string(d, text);
        std::string back;
        if (!unquote_string(sql, back) || back != text) finding("an SQL string that does not give back its text", text, sql);
    }
    const std::string name = sql_identifier(text);
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') finding("a name not in double quotes", text, name);
    std::string back;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == '"' && (i + 2 >= name.size() || name[++i] != '"')) finding("a lone double quote in a name", text, name);
        back += name[i];
    }
    if (back != text) finding("a name that does not give back its text", text, name);
}

}  // namespace

void fuzz_export(const uint8_t* data, size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    check_number(raw);
    check_date(raw);
    check_logical(raw);
    check_binary(raw);
    check_sql_text(raw);
}
