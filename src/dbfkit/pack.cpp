// dbfkit pack: removes the deleted records of a table for good and rebuilds
// the named indexes over what is left.
#include <cstdio>

#include "dbfkit/command.h"
#include "dbfkit/tool.h"

// Opens the table, then each further operand as an index on it, and only then packs, so that the
// indexes are open when the records are removed. A failed step returns EXIT_FAIL at once, and a
// failed open leaves the table unpacked.
int cmd_pack(const Args& args) {
    const std::string& table = args.operands[0];
    if (open_table(table) < 0) return EXIT_FAIL;
    for (size_t i = 1; i < args.operands.size(); ++i) {
        const std::string& index = args.operands[i];
        clear_kit_error();
        if (kit_index_open(index.c_str()) < 0) return fail_kit("cannot open index " + index);
    }
    // The counts before and after give the number removed: 10 records before and 7 after print as
    // 7 kept, 3 removed.
    long before = kit_reccount();
    clear_kit_error();
    if (kit_pack() < 0) return fail_kit("cannot pack " + table);
    long after = kit_reccount();
    std::printf("%s: %ld records kept, %ld deleted records removed", printable(table_path(table)).c_str(),
                after, before - after);
    if (args.operands.size() > 1) std::printf(", %zu indexes rebuilt", args.operands.size() - 1);
    std::printf("\n");
    return EXIT_OK;
}

namespace {
const OptionEntry pack_options[] = {kNoMoreOptions};
}  // namespace

const CommandEntry pack_command = {
    "pack",
    "pack TABLE [INDEX...]   remove deleted records, rebuild the indexes",
    1, -1, pack_options, cmd_pack,
};
