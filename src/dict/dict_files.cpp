// The dictionary's files on the kit: opening with the indexes, index check
// and rebuild under exclusive use, emptying.
#include "dict/dict_files.h"

#include <cstdio>
#include <string>

#include "dict/plain_out.h"
#include "kit/kit.h"
#include "platform/files.h"
#include "records/dbfdata.h"

namespace {

void progress(bool silent, const char* text) {
    if (silent) return;
    say_err("%s", text);
}


// Opens (creating when missing) every index of the current dictionary
// table; the first failure's result, else 0. DBFDAT1 is left controlling.
int open_indexes() {
    int result = 0;
    for (int i = DICT_KEY_COUNT - 1; i >= 0; --i) {
        const DictIndex& ix = dict_indexes[i];
        if (kit_index_open_or_create(ix.name, ix.expression, ix.unique ? 1 : 0) < 0 && result == 0) result = -1;
    }
    return result;
}

}  // namespace

void dict_in_use_message(const char* what) {
    say_err("\n\tDBFDATA is in use by another program: the dictionary was not %s.\t", what);
}

void check_indexes(int pending) {
    if (!plat::exists(DICT_TABLE)) return;
    if (kit_use(DICT_NAME) < 0) return;   // reported by the kit
    bool missing = false;
    for (const DictIndex& ix : dict_indexes) {
        if (!plat::exists(index_file(ix))) missing = true;
    }
    if (missing || pending != 0) rebuild_indexes(pending);
    kit_close_all();
}

int rebuild_indexes(int mode) {
    // The indexes are built for whatever table is current: make sure it is
    // the dictionary, so that no other table's keys end up in them.
    const int ref = kit_ref(DICT_TABLE);
    if (ref < 0) return -1;
    kit_select(ref);
    const bool silent = mode == REBUILD_SILENT;
    // Replacing index files that another program has open would leave its
    // unfinished changes in the old files: only under exclusive use.
    const int ex = kit_exclusive(1);
    if (ex == -2) {
        dict_in_use_message("re-indexed");
        return open_indexes() < 0 ? -1 : 1;
    }
    if (ex < 0) return ex;
    progress(silent, "\n\tRebuilding DBFDATA indices.  Please wait ...\t");
    // Each index's name is shown before it is built.
    static const char* const label[DICT_KEY_COUNT] = {"\n\tDBFDAT1 \t", "DBFDAT2 \t", "DBFDAT3 \t\n"};
    int result = 0;
    for (int i = 0; i < DICT_KEY_COUNT; ++i) {
        progress(silent, label[i]);
        const DictIndex& ix = dict_indexes[i];
        const int r = kit_index_create(ix.name, ix.expression, ix.unique ? 1 : 0, 0);
        if (r < 0 && result == 0) result = r;
    }
    kit_exclusive(0);
    return result;
}

int open_dict_table() {
    // Names that are not there yet (the files to create) are looked for in
    // one listing of the directory, not in a fresh one each (a directory
    // of many tables takes a while to list); a file made meanwhile is found
    // under the name it was made with.
    plat::ListingScope listings;
    kit_set_unique_errors(true);
    int ref = kit_ref(DICT_TABLE);
    if (ref < 0) ref = kit_use_or_create(DICT_TABLE, DICT_FIELD_COUNT, dict_dbf_fields);
    if (ref < 0) return ref;
    kit_select(ref);
    const int r = open_indexes();
    // An index the kit had to rebuild first is named before anything is
    // appended.
    for (const std::string& notice : kit_take_notices()) say_err("\n\t%s\t", notice.c_str());
    if (r < 0) return -1;
    return ref;
}

int delete_dict_files() {
    if (!plat::exists(DICT_TABLE)) {
        // Index files without their table belong to nobody.
        for (const DictIndex& ix : dict_indexes) {
            if (plat::exists(index_file(ix))) plat::remove_file(index_file(ix));
        }
        return 0;
    }
    // The table and its indexes go together while nobody can open the
    // table; a table that is open elsewhere stays as it is.
    std::string names[DICT_KEY_COUNT];
    const char* also[DICT_KEY_COUNT + 1] = {};
    for (int i = 0; i < DICT_KEY_COUNT; ++i) {
        names[i] = index_file(dict_indexes[i]);
        also[i] = names[i].c_str();
    }
    return kit_drop(DICT_TABLE, also);
}

int zap_dict() {
    // Our own handle would keep the old file alive (and receive appends in
    // it); it goes first.
    const int open_ref = kit_ref(DICT_TABLE);
    if (open_ref >= 0) kit_close(open_ref);
    const int r = delete_dict_files();
    if (r == -2) {
        dict_in_use_message("emptied");
        return -2;
    }
    if (r < 0) return r;
    return open_dict_table();
}

std::string index_file(const DictIndex& ix) { return std::string(ix.name) + ".NDX"; }
