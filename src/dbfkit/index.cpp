// dbfkit index: creates an index file on a key expression over the table's
// records. An existing index file of that name is replaced; any other file
// of that name is left alone.
#include <cstdio>

#include "platform/files.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"

int cmd_index(const Args& args) {
    const std::string& table = args.operands[0];
    const std::string& index = args.operands[1];
    const std::string& expr = args.operands[2];
    if (open_table(table) < 0) return EXIT_FAIL;

    // Replacing a file is only right when it is an index: a mistyped name
    // must not overwrite the table, its memo file or anything else.
    std::string path = index_path(index);
    if (plat::exists(path)) {
        if (path == table_path(table))
            return fail(path + " is the table itself; not replaced");
        ndx::File existing;
        if (ndx::open(existing, path) < 0)
            return fail(path + " exists and is not an index file; not replaced");
    }

    clear_kit_error();
    if (kit_index_create(index.c_str(), expr.c_str(), args.unique ? 1 : 0, 0) < 0)
        return fail_kit("cannot create index " + index + " on \"" + expr + "\"");
    std::printf("%s: %s on %s over %ld records\n", printable(path).c_str(),
                args.unique ? "unique index" : "index", printable(expr).c_str(), kit_reccount());
    return EXIT_OK;
}

namespace {
const OptionEntry index_options[] = {{"--unique", nullptr, &Args::unique, nullptr, nullptr, nullptr}, kNoMoreOptions};
}  // namespace

const CommandEntry index_command = {
    "index",
    "index TABLE INDEX EXPR [--unique]\n"
    "                               create an index on the key expression",
    3, 3, index_options, cmd_index,
};
