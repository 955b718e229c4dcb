// The values of a table's records as the export commands (csv, sql) see
// them: the field list with each field's place in the record, and the
// reading of one field's bytes as text, number, date, logical or memo.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One field of the current table, located in the record buffer.
struct ExportField {
    std::string name;   // as stored, code page 437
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

// "0A1B..." for bytes that no type describes.
std::string hex_bytes(std::string_view raw);

// The module's state: the values that could not be exported so far.
struct ExportState {
    long problems = 0;
};
ExportState& export_state();
void export_reset();

// Values that could not be exported: each is named on standard error (the
// first few of them), and the command then ends with EXIT_FAIL.
void export_problem(const ExportField& f, long recno, const std::string& what);
// EXIT_OK when there were none; else a count line and EXIT_FAIL.
int export_problems_end();
