// Field transfer between the record buffer of a table and the edit texts of
// screen fields, and the field-by-field comparison of a record with a copy.
//
// By type code: characters and memo text (0, 7) are edited in place (the
// edit text points into the record buffer); integers (1, 2) are written
// with "%d" and "%ld"; floating values (3, 4) with the number formatter to
// the field's width and its picture's decimals (5 when it has none); dates
// (5 of length 6: "YYMMDD" characters; 8 and 5 of length 4: a 32-bit date
// value) with the date formatter under the field's picture. Logical fields
// (6) and unknown type codes are not converted.
#pragma once

struct FieldEntry;
struct InputField;
struct RowNode;
struct TableCtx;

// 1 when any field of the record buffer differs from the same field of the
// node's record (a page node or a prior copy), else 0. Character, date and
// memo fields compare as text (up to their length or a zero byte), the
// others byte for byte.
int rec_changed(const TableCtx& t, const RowNode* node);

// Prepares a field's edit text from the record buffer. text is the field's
// edit-text pointer (repointed into the record buffer for characters and
// memo text); width its display width (0 means 80), the text having room
// for width + 1 bytes; picture its edit picture.
void fld_to_text(char*& text, const char* picture, int width, const TableCtx& t, const FieldEntry& f);

// Stores a field's edit text into the record buffer (characters, memo text
// and logical fields were edited in place and are left alone).
void text_to_fld(const char* text, const char* picture, const TableCtx& t, const FieldEntry& f);

// The same for a field input: its buffer, picture and width.
void fld_to_text(InputField& in, const TableCtx& t, const FieldEntry& f);
void text_to_fld(const InputField& in, const TableCtx& t, const FieldEntry& f);
