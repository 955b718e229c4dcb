// Finding the code page of a table for dbfkit.
#include "dbfkit/table_codepage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "kit/kit.h"
#include "platform/files.h"
#include "dbfkit/tool.h"

namespace {

void warn(const std::string& text) { std::fprintf(stderr, "dbfkit: %s\n", printable(text).c_str()); }

std::string hex_id(int id) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", id & 0xFF);
    return text;
}

// The first line of the .cpg file beside the table, when there is one.
bool read_cpg(const std::string& table_name, std::string& path, std::string& line) {
    plat::PathParts p = plat::split_path(table_path(table_name));
    path = plat::resolve(p.dir + p.base + ".cpg");
    if (!plat::is_regular(path)) return false;
    std::ifstream in(path, std::ios::binary);
    // At most 63 bytes are read. A shorter file puts the stream in a failed state, so the length
    // is taken from gcount and not from the stream's state.
    char text[64] = {};
    in.read(text, sizeof text - 1);
    line.assign(text, static_cast<size_t>(in.gcount()));
    // Without a line end, find_first_of gives npos and substr keeps the whole text.
    line = line.substr(0, line.find_first_of("\r\n"));
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);   // a byte-order mark
    return true;
}

}  // namespace

TablePage table_codepage(const std::string& table_name, const std::string& encoding) {
    return table_codepage_id(table_name, encoding, kit_codepage_id());
}

// Tries the sources in order of precedence and returns at the first that yields a page, with
// source saying which one it was. One that yields none falls through to the next. The last step
// takes the address of a reference, so the returned page is not null.
TablePage table_codepage_id(const std::string& table_name, const std::string& encoding, int id, bool cpg) {
    TablePage r;
    if (!encoding.empty()) {
        r.page = plat::codepage_named(encoding);
        r.source = "--encoding " + encoding;
        if (r.page) return r;
    }
    std::string cpg_path, cpg_line;
    if (cpg && read_cpg(table_name, cpg_path, cpg_line)) {
        r.page = plat::codepage_named(cpg_line);
        if (r.page) {
            const plat::PathParts parts = plat::split_path(cpg_path);
            r.source = parts.base + parts.ext + " (\"" + cpg_line + "\")";
            return r;
        }
        warn(cpg_path + " names no code page that is known (\"" + cpg_line + "\"); it is passed over");
    }
    // number is 0 both when the table states no page and when the id is not known. It stays
    // nonzero for a page that is known but not read, and the choice of source text at the end
    // relies on that.
    const int number = id > 0 ? plat::codepage_of_id(static_cast<uint8_t>(id)) : 0;
    if (number) {
        r.page = plat::codepage(number);
        if (r.page) {
            r.source = "the code-page byte " + hex_id(id);
            return r;
        }
        warn(table_path(table_name) + ": the code-page byte " + hex_id(id) + " stands for code page " +
             std::to_string(number) + ", which dbfkit does not read; see --encoding");
    }
    std::string problem;
    r.page = &plat::configured_codepage(&problem);
    if (!problem.empty()) warn(problem);
    // The variable is named as the source only when it is set, not empty and raised no problem;
    // otherwise source tells why the default applies.
    const char* env = std::getenv("KORAL_CODEPAGE");
    if (problem.empty() && env && *env)
        r.source = "KORAL_CODEPAGE";
    else if (number)
        r.source = "the default: code page " + std::to_string(number) + " is not read";
    else
        r.source = id > 0 ? "the default: the code-page byte " + hex_id(id) + " is not one known"
                          : "the default: the table does not state one";
    return r;
}
