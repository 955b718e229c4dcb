// Reading record fields for export: numbers, dates and logicals checked as
// dBASE stores them, memo texts of any length, text through the table's
// code page to UTF-8.
#include "dbfkit/export_values.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "dbfkit/tool.h"
#include "platform/calendar.h"

// Builds the layout from the kit's field list alone; the offsets hold only for records of the
// table that is current at the time of the call.
std::vector<ExportField> export_fields() {
    std::vector<ExportField> fields;
    int offset = 1;   // byte 0 of a record is the deletion flag
    int count = kit_field_count();
    for (int i = 1; i <= count; ++i) {
        ExportField f;
        f.fref = kit_field_at(i);
        f.name = kit_field_name(f.fref);
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(kit_field_type(f.fref))));
        f.offset = offset;
        f.width = kit_field_width(f.fref);
        f.decimals = kit_field_decimals(f.fref);
        // Fields lie end to end, so each offset is the sum of the widths before it plus the flag
        // byte: widths 10, 8 and 3 give offsets 1, 11 and 19.
        offset += f.width;
        fields.push_back(f);
    }
    return fields;
}

// The view points into record and copies nothing, so it is good only while that buffer keeps the
// same record.
std::string_view field_bytes(const char* record, const ExportField& f) {
    return std::string_view(record + f.offset, static_cast<size_t>(f.width));
}

// Leading blanks stay, as they may be part of the text. The cut at the NUL comes first so that
// blanks standing before it are trimmed too.
std::string_view trim_text(std::string_view raw) {
    size_t nul = raw.find('\0');
    if (nul != std::string_view::npos) raw = raw.substr(0, nul);
    while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
    return raw;
}

std::string_view trim_blanks(std::string_view raw) {
    auto blank = [](char c) { return c == ' ' || c == '\0'; };
    while (!raw.empty() && blank(raw.front())) raw.remove_prefix(1);
    while (!raw.empty() && blank(raw.back())) raw.remove_suffix(1);
    return raw;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Rewrites the digits as text without converting them, so no precision is lost: "+5." becomes "5"
// and "-.5" becomes "-0.5". Leading zeros are kept. On Invalid, out stays empty.
Parsed parse_number(std::string_view raw, std::string& out) {
    out.clear();
    std::string_view t = trim_blanks(raw);
    if (t.empty()) return Parsed::Empty;
    size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        ++i;
    }
    std::string whole, fraction;
    bool point = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (is_digit(c)) {
            (point ? fraction : whole) += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return Parsed::Invalid;
        }
    }
    // A sign or a point with no digit at all, such as "-" or ".", is not a number.
    if (whole.empty() && fraction.empty()) return Parsed::Invalid;
    if (negative) out += '-';
    out += whole.empty() ? "0" : whole;
    if (!fraction.empty()) out += "." + fraction;
    return Parsed::Value;
}

Parsed parse_date(std::string_view raw, std::string& out) {
    out.clear();
    std::string_view t = trim_blanks(raw);
    if (t.empty() || t == "00000000") return Parsed::Empty;
    if (t.size() != 8) return Parsed::Invalid;
    // The digits must be checked before std::stoi below, which throws on text that does not start
    // with a number.
    for (char c : t)
        if (!is_digit(c)) return Parsed::Invalid;
    int year = std::stoi(std::string(t.substr(0, 4)));
    int month = std::stoi(std::string(t.substr(4, 2)));
    int day = std::stoi(std::string(t.substr(6, 2)));
    if (year < 1 || day < 1 || day > plat::days_in_month(month, plat::leap_year(year)))
        return Parsed::Invalid;
    out = std::string(t.substr(0, 4)) + "-" + std::string(t.substr(4, 2)) + "-" +
          std::string(t.substr(6, 2));
    return Parsed::Value;
}

Parsed parse_logical(std::string_view raw, std::string& out) {
    out.clear();
    std::string_view t = trim_blanks(raw);
    if (t.empty() || t == "?") return Parsed::Empty;
    if (t.size() != 1) return Parsed::Invalid;
    switch (t[0]) {
    case 'T': case 't': case 'Y': case 'y': out = "T"; return Parsed::Value;
    case 'F': case 'f': case 'N': case 'n': out = "F"; return Parsed::Value;
    default: return Parsed::Invalid;
    }
}

// Callers should ask this before parse_binary, which reads 4 or 8 bytes by type alone and does not
// check the length of raw.
bool binary_field(char type, int width) {
    return (type == 'I' && width == 4) || (width == 8 && (type == 'B' || type == 'Y' || type == 'T'));
}

namespace {

// Assembles the value by shifts, so the result does not depend on the machine's byte order: bytes
// 01 02 00 00 give 513. The cast to unsigned char keeps bytes from 128 up from being sign-extended
// over the higher ones.
uint64_t little_endian(std::string_view raw, size_t at, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t(static_cast<unsigned char>(raw[at + i])) << (8 * i);
    return v;
}

// The civil date of a Julian day number.
void civil_from_julian(long jd, int& year, int& month, int& day) {
    // Integer arithmetic in which every division must truncate, so the order of the steps matters.
    // Day 2451545 gives n = 68, i = 99 and j = 11, which comes out as 2000-01-01.
    long l = jd + 68569;
    long n = 4 * l / 146097;
    l -= (146097 * n + 3) / 4;
    long i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    long j = 80 * l / 2447;
    day = int(l - 2447 * j / 80);
    l = j / 11;
    month = int(j + 2 - 12 * l);
    year = int(100 * (n - 49) + i + l);
}

}  // namespace

Parsed parse_binary(char type, std::string_view raw, std::string& out) {
    out.clear();
    char text[64];
    switch (type) {
    case 'I':
        out = std::to_string(int32_t(uint32_t(little_endian(raw, 0, 4))));
        return Parsed::Value;
    case 'B': {
        double d;
        uint64_t bits = little_endian(raw, 0, 8);
        std::memcpy(&d, &bits, sizeof d);
        // Infinity minus itself is NaN, which differs from 0, so the second test catches both
        // infinities.
        if (d != d || d - d != 0) return Parsed::Invalid;   // NaN or infinite: no SQL number
        // to_chars gives the shortest text that reads back as the same double. It writes no NUL,
        // hence the assign up to r.ptr.
        auto r = std::to_chars(text, text + sizeof text, d);
        out.assign(text, r.ptr);
        return Parsed::Value;
    }
    case 'Y': {
        int64_t units = int64_t(little_endian(raw, 0, 8));
        // Negating as unsigned also works for the smallest int64_t, whose magnitude does not fit
        // in the signed type. Units of -12345 have magnitude 12345 and print as "-1.2345".
        uint64_t mag = units < 0 ? 0 - uint64_t(units) : uint64_t(units);
        std::snprintf(text, sizeof text, "%s%llu.%04llu", units < 0 ? "-" : "",
                      (unsigned long long)(mag / 10000), (unsigned long long)(mag % 10000));
        out = text;
        return Parsed::Value;
    }
    case 'T': {
        long jd = long(int32_t(uint32_t(little_endian(raw, 0, 4))));
        long ms = long(int32_t(uint32_t(little_endian(raw, 4, 4))));
        // Both halves must be 0 to count as empty; day 0 with a time fails the range check below
        // and is Invalid.
        if (jd == 0 && ms == 0) return Parsed::Empty;
        // The day limits are 0001-01-01 and 9999-12-31, so the year fits four digits; the time
        // must lie within one day.
        if (jd < 1721426 || jd > 5373484 || ms < 0 || ms >= 86400000L) return Parsed::Invalid;
        int y, m, d;
        civil_from_julian(jd, y, m, d);
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02ld:%02ld:%02ld", y, m, d, ms / 3600000,
                      ms / 60000 % 60, ms / 1000 % 60);
        out = text;
        // 45296789 ms prints as 12:34:56 above and gets ".789" here.
        if (ms % 1000) {
            std::snprintf(text, sizeof text, ".%03ld", ms % 1000);
            out += text;
        }
        return Parsed::Value;
    }
    default:
        return Parsed::Invalid;
    }
}

bool read_memo(const ExportField& f, long recno, std::string& out) {
    // The kit copies at most the buffer's size less one: grow it until the
    // memo fits with room to spare.
    long size = 4096;
    for (;;) {
        out.assign(static_cast<size_t>(size), '\0');
        long got = kit_memo_read(f.fref, recno, out.data(), size);
        if (got < 0) {
            out.clear();
            return false;
        }
        // A result of exactly size - 1 may be a memo that was cut off, so it is read again into a
        // larger buffer: 4095 bytes in the first round lead to a second with 16384.
        if (got < size - 1) {
            out.resize(static_cast<size_t>(got));
            return true;
        }
        size *= 4;
    }
}

void append_utf8(std::string& out, std::string_view cp437) {
    static plat::TextDecoder d;
    // The decoder is set up on the first call and kept; being apart from export_state(), it is
    // unaffected by the current table's code page.
    if (!d.page) plat::decoder_use(d, plat::codepage_437());
    plat::decode_append(d, out, cp437);
}

std::string to_utf8(std::string_view cp437) {
    std::string out;
    append_utf8(out, cp437);
    return out;
}

std::string hex_bytes(std::string_view raw, bool lower) {
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    for (char ch : raw) {
        // Without the cast a byte from 128 up could be negative and index outside digits.
        unsigned char c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

ExportState& export_state() {
    static ExportState s;
    return s;
}

void export_reset() { export_state() = ExportState{}; }

// The reference returned is into the shared state, so the next call or export_reset() changes what
// it shows.
const TablePage& export_use_page(const std::string& table, const Args& args, bool terminal) {
    ExportState& s = export_state();
    s.page = table_codepage(table, args.encoding);
    s.strict = args.strict;
    plat::decoder_use(s.text, *s.page.page, terminal);
    return s.page;
}

size_t append_text(std::string& out, std::string_view bytes) {
    return plat::decode_append(export_state().text, out, bytes);
}

std::string text_utf8(std::string_view bytes) {
    std::string out;
    append_text(out, bytes);
    return out;
}

void export_page_end(const std::string& table) {
    ExportState& s = export_state();
    const long n = s.text.unmapped;
    if (n == 0) return;
    s.replaced += n;
    // The count moves from the decoder to replaced, so that export_strict_failed(), which adds the
    // two, counts no byte twice and the next table starts from 0.
    s.text.unmapped = 0;
    fail(table + ": " + std::to_string(n) + (n == 1 ? " byte has" : " bytes have") + " no character in code page " +
         s.page.page->label + " and " + (n == 1 ? "was" : "were") + " written as U+FFFD" +
         (s.strict ? "" : " (see --encoding)"));
}

bool export_strict_failed() {
    const ExportState& s = export_state();
    return s.strict && s.replaced + s.text.unmapped > 0;
}

namespace {
constexpr long kProblemsShown = 20;
}  // namespace

void export_problem(const ExportField& f, long recno, const std::string& what) {
    // Counting goes on past the limit of messages, so the total given at the end covers the
    // problems not shown.
    if (++export_state().problems <= kProblemsShown) {
        std::string message = "record " + std::to_string(recno) + ", field " + f.name + ": " + what;
        const ToolState& s = tool_state();
        if (s.number) message += " (" + s.text + ")";
        fail(message);
        clear_kit_error();
    }
}

int export_problems_end() {
    long n = export_state().problems;
    // The count and the strict verdict are both taken before export_reset() wipes the state they
    // come from.
    const bool strict_failed = export_strict_failed();
    export_reset();
    if (n == 0) return strict_failed ? EXIT_FAIL : EXIT_OK;
    return fail(std::to_string(n) + (n == 1 ? " value could not be exported and was left empty"
                                            : " values could not be exported and were left empty"));
}
