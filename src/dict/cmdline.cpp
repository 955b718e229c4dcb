// The command line: options, wildcard imports, response files, usage.
#include "dict/cmdline.h"

#include <cstring>
#include <string>

#include "dict/dict_files.h"
#include "platform/files.h"
#include "dict/import.h"
#include "kit/kit.h"
#include "dict/koral_state.h"
#include "records/dbfdata.h"

namespace {

// A wildcard or a single path: open the dictionary, import, close the kit.
void import_arg(const char* arg) {
    if (import_state().stopped) return;
    koral_state().selected_path = arg;
    if (open_dict_table() >= 0) import_wild();
    kit_close_all();
}

// "-i": the three indexes rebuilt now (a missing dictionary is created with
// fresh indexes by its next open).
void reindex() {
    if (!plat::exists(DICT_TABLE)) return;
    if (kit_use(DICT_NAME) >= 0) rebuild_indexes(0);
    kit_close_all();
}

// An argument that names a table: an existing file of extension .DBF, or a
// name without extension whose ".DBF" file exists. The dictionary's own
// files are left out, as the wildcard search leaves them out.
bool names_table(const char* arg) {
    const std::string target = import_target(arg);
    if (target.empty() || reserved_table_name(target)) return false;
    return plat::same_name(plat::split_path(target).ext, ".DBF");
}

}  // namespace

ArgsResult do_args(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // The imports keep the indexes current and "-i" rebuilds them at
        // once, so nothing is left for the interactive phase to rebuild.
        if (std::strcmp(a, "-i") == 0) {
            reindex();
        } else if (std::strcmp(a, "-zap") == 0) {
            zap_dict();
        } else if (std::strchr(a, '*')) {
            import_arg(a);
        } else if (std::strchr(a, '@')) {
            if (!import_state().stopped) import_resp(a);
        } else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "/h") == 0 ||
                   std::strcmp(a, "-?") == 0) {
            return ARGS_USAGE;
        } else if (names_table(a)) {
            import_arg(a);
        }
    }
    return ARGS_DONE;
}
