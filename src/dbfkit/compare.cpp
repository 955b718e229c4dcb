// dbfkit compare: the dictionary of a directory held against its tables,
// one line per finding and a summary; exit 0 when they agree, 1 when they
// differ, 2 when the comparison cannot be made or a table cannot be read.
#include <cstdio>

#include "catalog/compare.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"

int cmd_compare(const Args& args) {
    std::string dir = args.operands.empty() ? "" : args.operands[0];
    Comparison c;
    std::string error;
    if (compare_tables(dir, c, error) < 0) {
        fail(error);
        return EXIT_USAGE;
    }
    for (const CompareItem& it : c.items) std::printf("%s\n", printable(compare_line(it)).c_str());
    std::printf("%s\n", compare_summary(c).c_str());
    if (c.unreadable) return EXIT_USAGE;
    return c.agrees() ? EXIT_OK : EXIT_FAIL;
}

namespace {
const OptionEntry compare_options[] = {kNoMoreOptions};
}  // namespace

const CommandEntry compare_command = {
    "compare",
    "compare [DIR]           the dictionary against the tables of DIR\n"
    "                               (exit 0 agree, 1 differ, 2 error)",
    0, 1, compare_options, cmd_compare,
};
