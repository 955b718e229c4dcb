// The dictionary's files on the kit: index check and rebuild, deleting the
// files, creating the empty table.
#include "dict/dict_files.h"

#include <cstdio>

#include "dict/dict_record.h"
#include "platform/files.h"
#include "kit/kit.h"

namespace {

const char* const DICT_FILES[] = {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"};

void progress(bool silent, const char* text) {
    if (silent) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace

void check_indexes(int pending) {
    if (!plat::exists(DICT_TABLE)) return;
    if (kit_use(DICT_NAME) < 0) return;   // reported by the kit
    bool missing = false;
    for (const DictKeyDesc& k : dict_keys) {
        if (!plat::exists(std::string(k.index_name) + ".NDX")) missing = true;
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
    progress(silent, "\n\tRebuilding DBFDATA indices.  Please wait ...\t");
    // Each index's name is shown before it is built.
    static const char* const label[DICT_KEY_COUNT] = {"\n\tDBFDAT1 \t", "DBFDAT2 \t", "DBFDAT3 \t\n"};
    int result = 0;
    for (int i = 0; i < DICT_KEY_COUNT; ++i) {
        progress(silent, label[i]);
        const int r = kit_index_create(dict_keys[i].index_name, dict_keys[i].expression, 0, 0);
        if (r < 0 && result == 0) result = r;
    }
    return result;
}

void delete_dict_files() {
    for (const char* name : DICT_FILES) {
        if (plat::exists(name)) plat::remove_file(name);
    }
}

int create_dict_table() {
    return kit_create(DICT_TABLE, DICT_FIELD_COUNT, dict_dbf_fields, 1);
}

int open_dict_table() {
    if (!plat::exists(DICT_TABLE)) return create_dict_table();
    return kit_use("dbfdata.dbf");
}

int zap_dict() {
    // A dictionary left open by an earlier argument would go on receiving
    // appends in its deleted file; close it before the files go.
    const int open_ref = kit_ref(DICT_TABLE);
    if (open_ref >= 0) kit_close(open_ref);
    delete_dict_files();
    return create_dict_table();
}
