// The check of --encoding, the option the commands that read a table's text
// share (info, list, csv, sql).
#include "dbfkit/command.h"

#include "platform/codepage.h"

std::string check_encoding(const std::string& name) {
    if (plat::codepage_named(name)) return "";
    return "unknown code page \"" + printable(name) + "\" for --encoding (437, 850, 852, 866, 1250, "
           "1251, 1252, ..., macintosh, utf-8)";
}
