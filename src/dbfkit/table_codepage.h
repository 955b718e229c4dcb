// The code page dbfkit reads a table's text in: the one --encoding names,
// else the one the .cpg file beside the table names, else the one the
// table's code-page byte stands for, else KORAL_CODEPAGE, else 437.
#pragma once

#include <string>

#include "platform/codepage.h"

struct TablePage {
    const plat::CodePage* page = nullptr;
    std::string source;   // where it came from, for dbfkit info
};

// The page of the current table, opened as table_name; encoding is the
// --encoding value ("" when not given). A .cpg file, id byte or
// KORAL_CODEPAGE that names no page we read is passed over with a warning
// on standard error.
TablePage table_codepage(const std::string& table_name, const std::string& encoding);
// The same for a table that need not be open, whose code-page byte is id
// (0 = not stated); without cpg the caller has seen that no .cpg file lies
// beside the table.
TablePage table_codepage_id(const std::string& table_name, const std::string& encoding, int id, bool cpg = true);
