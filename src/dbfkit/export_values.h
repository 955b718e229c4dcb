// The values of a table's records as the export commands (list, csv, sql)
// see them: the field list with each field's place in the record, the
// reading of one field's bytes as text, number, date, logical or memo, and
// text through the table's code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_decode.h"
#include "dbfkit/table_codepage.h"

struct Args;

// One field of the current table, located in the record buffer.
struct ExportField {
    std::string name;   // as stored, in the table's code page
    char type;          // upper case
    int offset;         // from the start of the record (byte 0 is the deletion flag)
    int width;
    int decimals;
    long fref;          // kit field reference
};

// The fields of the current table in record order.
std::vector<ExportField> export_fields();

// What a field's bytes hold.
enum class Parsed {
    Empty,     // blank (no value)
    Value,     // a valid value, in the text given back
    Invalid,   // bytes that are not a value of the field's type
};

// The field's bytes in the record.
std::string_view field_bytes(const char* record, const ExportField& f);

// Character text: up to the first NUL, trailing blanks dropped.
std::string_view trim_text(std::string_view raw);
// The bytes without blanks and NULs on either side.
std::string_view trim_blanks(std::string_view raw);

// A number as stored: blanks around it, an optional sign, digits with at
// most one point (".5" and "5." too). The value comes back in the plain
// form every SQL reads: no "+", a digit before and after any point.
Parsed parse_number(std::string_view raw, std::string& out);
// A date "YYYYMMDD" of a real calendar day, given back as "YYYY-MM-DD";
// blanks, "00000000" and NULs are empty.
Parsed parse_date(std::string_view raw, std::string& out);
// A logical: T t Y y true, F f N n false, blank, "?" or NUL not set.
// out is "T" or "F".
Parsed parse_logical(std::string_view raw, std::string& out);

// The binary fields of Visual FoxPro tables: I (4-byte integer), B (8-byte
// double), Y (8-byte currency in 1/10000) and T (day number and
// milliseconds), all little-endian.
bool binary_field(char type, int width);
// The value as a number, or T as "YYYY-MM-DD HH:MM:SS" (".mmm" added when
// the milliseconds are not 0); a T of day 0 is empty.
Parsed parse_binary(char type, std::string_view raw, std::string& out);

// The memo text of the field in the current record (empty when it has
// none); false when the memo cannot be read (the kit's error is recorded).
bool read_memo(const ExportField& f, long recno, std::string& out);

// Code page 437 bytes as UTF-8: ASCII as it is, 128..255 through the table.
void append_utf8(std::string& out, std::string_view cp437);
std::string to_utf8(std::string_view cp437);

// Reading the current table's text: its code page (see table_codepage.h)
// decodes from here on; with terminal set, control bytes come out as "?".
const TablePage& export_use_page(const std::string& table, const Args& args, bool terminal = false);
// Text of the current table as UTF-8; append_text gives the number of
// characters appended.
size_t append_text(std::string& out, std::string_view bytes);
std::string text_utf8(std::string_view bytes);
// After the current table: the bytes its code page has no character for
// (written as U+FFFD) are counted on standard error.
void export_page_end(const std::string& table);

// "0A1B..." for bytes that no type describes ("0a1b..." in lower case).
std::string hex_bytes(std::string_view raw, bool lower = false);

// The module's state: the values that could not be exported so far, the
// decoding of the current table's text and the bytes it replaced.
struct ExportState {
    long problems = 0;
    TablePage page;
    plat::TextDecoder text;
    bool strict = false;   // --strict: a replaced byte fails the command
    long replaced = 0;     // bytes replaced in the tables done
};
ExportState& export_state();
void export_reset();

// Values that could not be exported: each is named on standard error (the
// first few of them), and the command then ends with EXIT_FAIL.
void export_problem(const ExportField& f, long recno, const std::string& what);
// EXIT_OK when there were none (and, under --strict, no byte was
// replaced); else a count line and EXIT_FAIL.
int export_problems_end();
// Whether --strict is on and a byte has been replaced.
bool export_strict_failed();
