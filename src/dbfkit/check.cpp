// dbfkit check: verifies each named index file against the table. The index
// is read through the index part directly (its entries and its own key
// expression) and the records through the kit, so the check stands apart
// from the kit's upkeep of the index and works on files of other tools.
#include <cstdio>

#include "platform/files.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"
#include "dbfkit/verify.h"

namespace {

constexpr size_t max_messages = 20;

const char* ndx_failure(int rc) {
    switch (rc) {
    case ndx::NDX_E_IO: return "read error";
    case ndx::NDX_E_CORRUPT: return "not an index file, or a damaged one";
    case ndx::NDX_E_LOCKED: return "the index stays locked by another process";
    default: return "cannot be read";
    }
}

// The keys the expression gives for every record (keys[0] unused); false
// with a message when a record cannot be read.
bool record_keys(const ndx::Expr& e, long records, std::vector<std::string>& keys) {
    keys.assign(records + 1, std::string());
    for (long rec = 1; rec <= records; ++rec) {
        clear_kit_error();
        const char* buf = kit_go(rec) < 0 ? nullptr : kit_record_buffer();
        if (!buf) {
            fail_kit("cannot read record " + std::to_string(rec));
            return false;
        }
        keys[rec] = ndx::eval(e, buf);
    }
    return true;
}

// Checks one index; true when it is sound.
bool check_one(const std::string& name, const std::vector<ndx::FieldInfo>& fields, long records) {
    std::string path = index_path(name);
    if (!plat::exists(path)) {
        fail(path + ": no such index file");
        return false;
    }
    ndx::File f;
    int rc = ndx::open(f, path);
    if (rc < 0) {
        fail(path + ": " + ndx_failure(rc));
        return false;
    }
    std::string shown = printable(path);
    std::string err;
    ndx::Expr e;
    if (!ndx::compile(f.expr_text, fields, e, err) || !ndx::fit(e, f, err)) {
        std::printf("%s: the key expression \"%s\" does not fit the table: %s\n", shown.c_str(),
                    printable(f.expr_text).c_str(), printable(err).c_str());
        return false;
    }
    // The tree's structure (header against the file, node counts, depth,
    // separators) first; its verdict joins the problems found below, which
    // name the faults in the entries themselves.
    std::string structure;
    bool sound_tree = ndx::check(f, structure) == 0;
    std::vector<std::pair<std::string, uint32_t>> entries;
    rc = ndx::entries(f, entries);
    if (rc < 0) {
        std::printf("%s: damaged tree: %s\n", shown.c_str(),
                    printable(sound_tree ? ndx_failure(rc) : structure).c_str());
        return false;
    }
    std::vector<std::string> keys;
    if (!record_keys(e, records, keys)) return false;

    VerifyResult r = verify_index(entries, keys, f.key_type, f.key_len, f.unique, max_messages);
    if (!sound_tree) {
        r.messages.insert(r.messages.begin(), "damaged tree: " + printable(structure));
        ++r.problems;
    }
    // The kit's stamp in the header: what the index says it holds, against
    // the table (a kit program would rebuild the index at its next open).
    if (f.stamp.present && f.stamp.busy != 0) {
        r.messages.insert(r.messages.begin(), "the stamp counts " + std::to_string(f.stamp.busy) +
                                                  " unfinished change(s): a change was cut short");
        ++r.problems;
    }
    if (f.stamp.present && long(f.stamp.records) != records) {
        r.messages.insert(r.messages.begin(), "the stamp says the index holds records 1 to " +
                                                  std::to_string(f.stamp.records) + ", the table has " +
                                                  std::to_string(records));
        ++r.problems;
    }
    std::printf("%s: key %s%s, %zu entries, %ld records: ", shown.c_str(),
                printable(f.expr_text).c_str(), f.unique ? " (unique)" : "", entries.size(),
                records);
    if (r.problems == 0) {
        std::printf("ok\n");
        return true;
    }
    std::printf("%zu problem%s\n", r.problems, r.problems == 1 ? "" : "s");
    for (const std::string& m : r.messages) std::printf("  %s\n", m.c_str());
    if (r.problems > r.messages.size())
        std::printf("  ... and %zu more\n", r.problems - r.messages.size());
    return false;
}

}  // namespace

int cmd_check(const Args& args) {
    const std::string& table = args.operands[0];
    if (open_table(table) < 0) return EXIT_FAIL;
    std::vector<ndx::FieldInfo> fields = table_fields();
    long records = kit_reccount();
    bool sound = true;
    for (size_t i = 1; i < args.operands.size(); ++i)
        sound = check_one(args.operands[i], fields, records) && sound;
    return sound ? EXIT_OK : EXIT_FAIL;
}

namespace {
const OptionEntry check_options[] = {kNoMoreOptions};
}  // namespace

const CommandEntry check_command = {
    "check",
    "check TABLE INDEX...    verify each index against the table",
    2, -1, check_options, cmd_check,
};
