// Shared pieces of the dbfkit commands: the recorded kit error, messages on
// standard error, safe printing of file text, and the command entry points.
#pragma once

#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/ndx/ndx.h"

// Exit codes of the tool.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAIL = 1;    // bad file, failed operation, or check found problems
constexpr int EXIT_USAGE = 2;   // bad command line

// The last error the kit reported through the tool's handler. The handler only
// records it, so the tool never waits for a key.
struct ToolState {
    int number = 0;
    std::string text;
};
ToolState& tool_state();
void install_error_handler();
void clear_kit_error();

// "dbfkit: <what>: <the kit's message> (kit error N)" on standard error;
// returns EXIT_FAIL.
int fail_kit(const std::string& what);
// "dbfkit: <message>" on standard error; returns EXIT_FAIL.
int fail(const std::string& message);

// File text made safe for a terminal: control bytes become '?', and the
// bytes from 0x80 (code page 437, the tables' character set) are given as
// UTF-8.
std::string printable(const std::string& text);

// Opens the table and makes it current; the reference or -1 (message given).
int open_table(const std::string& name);
// For commands that read each record once: the kit keeps only a few pages
// of records in memory, not the default cache it would never use again.
void one_pass_reads();
// The fields of the current table as the expression compiler sees them.
std::vector<ndx::FieldInfo> table_fields();
// The file name the kit uses for a table or an index name as given.
std::string table_path(const std::string& name);
std::string index_path(const std::string& name);

// The command line after the command name.
struct Args {
    std::vector<std::string> operands;
    std::string out_dir;      // -o (html): the directory the site is written to
    bool unique = false;   // --unique (index)
    bool deleted = false;     // --deleted (csv)
    bool dictionary = false;  // --dictionary (sql)
    std::string dialect = "sqlite";   // --dialect (sql)
    std::string encoding;     // --encoding (info, list, csv, sql): the code page named
    bool strict = false;      // --strict (info, list, csv, sql): a byte without a character fails
};

int cmd_info(const Args& args);
int cmd_list(const Args& args);
int cmd_index(const Args& args);
int cmd_check(const Args& args);
int cmd_pack(const Args& args);
int cmd_csv(const Args& args);
int cmd_sql(const Args& args);
int cmd_compare(const Args& args);
int cmd_xref(const Args& args);
int cmd_html(const Args& args);
