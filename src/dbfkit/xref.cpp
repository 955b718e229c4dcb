// dbfkit xref: the field cross-reference of a directory's tables (or, with
// --dictionary, of its dictionary) as text: one line per use of a name,
// the count at the end; exit 0 when every name used in more than one
// database has one type, width and decimals, 1 when some disagree, 2 when
// the dictionary or a table cannot be read.
#include <cstdio>

#include "catalog/xref.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"

int cmd_xref(const Args& args) {
    std::string dir = args.operands.empty() ? "" : args.operands[0];
    std::vector<DictDatabase> databases;
    std::vector<std::string> unreadable;
    std::string error;
    int rc = args.dictionary ? read_dict_databases(dir, databases, error)
                             : read_table_databases(dir, databases, unreadable, error);
    if (rc < 0) {
        fail(error);
        return EXIT_USAGE;
    }
    const CrossReference c = cross_reference(databases);
    for (const XrefName& n : c.names)
        for (const XrefUse& u : n.uses) std::printf("%s\n", printable(xref_line(n, u)).c_str());
    std::printf("%s\n", printable(xref_summary(c)).c_str());
    for (const std::string& u : unreadable) fail(u + " (left out)");
    if (!unreadable.empty()) return EXIT_USAGE;
    return c.disagreeing ? EXIT_FAIL : EXIT_OK;
}

namespace {
const OptionEntry xref_options[] = {{"--dictionary", nullptr, &Args::dictionary, nullptr, nullptr, nullptr}, kNoMoreOptions};
}  // namespace

const CommandEntry xref_command = {
    "xref",
    "xref [--dictionary] [DIR]\n"
    "                               where each field name of DIR's tables is used\n"
    "                               (--dictionary: of the dictionary's entries);\n"
    "                               exit 0 every shared name agrees, 1 some differ",
    0, 1, xref_options, cmd_xref,
};
