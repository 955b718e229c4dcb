// Test helper: a second user of DBFDATA in another process. It opens the
// table in the given directory through the file set and acts on commands,
// one per line on standard input, answering each with one line:
//   change <entry> <fieldname>   rewrites the record's field name    -> ok
//   add <dbfname> <fieldname>    adds a record with the next key      -> ok <entry>
//   reserve <dbfname> <fieldname> starts such an add and stops after
//                                the key is reserved                  -> reserved <entry>
//   save / abandon               ends the add started by reserve      -> ok <entry> / ok
//   lock <entry>                 reads the record and keeps its lock  -> ok
//   unlock                                                            -> ok
//   quit
// A failure answers "failed <code>".
// Usage: tbl_peer <directory>
#include "records/autokey.h"
#include "dbfdata.h"
#include "records/fieldxfer.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "records/tbl.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace {

test::DictDesc desc;
test::DictRec buf{};
TableCtx t{};
RowNode* head = nullptr;
RowNode* cur = nullptr;
int first_row = 1, key_number = 1, match = 0, direction = 1, row = 0;
int db = -1;

void reply(const std::string& line) {
    std::cout << line << std::endl;
}

std::string next_command() {
    std::string line;
    if (!std::getline(std::cin, line)) return "quit";
    return line;
}

void set_text(char* to, size_t n, const std::string& s) {
    std::memset(to, 0, n);
    std::memcpy(to, s.data(), std::min(n, s.size()));
}

// The add in progress: fields to type, and whether it stops after the
// reservation to wait for "save" or "abandon".
std::string add_dbf, add_field;
bool hold = false;
int edits = 0;
std::string outcome;   // the answer, given once the add has ended

int edit(int, TableCtx&, RowNode**, RowNode**, int) {
    if (edits++ > 0) return 0;
    set_text(buf.dbfname, sizeof buf.dbfname, add_dbf);
    set_text(buf.fieldname, sizeof buf.fieldname, add_field);
    buf.fieldtype = 'C';
    buf.width = 10;
    char text[8] = "1";
    char* p = text;
    const int r = auto_key(p, "zz,zz9", 6, t, &head, &cur, desc.fields[0]);
    text_to_fld(p, "zz,zz9", t, desc.fields[0]);
    if (r != 0) {
        outcome = "failed " + std::to_string(r);
        return 0;
    }
    if (hold) {
        reply("reserved " + std::to_string(buf.entrynum));
        if (next_command() != "save") {
            outcome = "ok";
            return 0;
        }
    }
    if (!tbl_save_new(t, &head, &cur)) {
        outcome = "failed save";
        return 0;
    }
    outcome = "ok " + std::to_string(buf.entrynum);
    return 1;
}

int find_entry(int entry) {
    buf = test::DictRec{};
    buf.entrynum = entry;
    set_access(db, 1, 0, 50);
    return find_rec(db, &buf);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tbl_peer <directory>\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    kitdb_install(1);
    init_file("dbfdef", "", "", 1);
    db = open_file("DBFDATA", sizeof(test::DictRec), desc.keys, desc.fields, 0, 1);
    if (db < 0) {
        reply("failed " + std::to_string(db));
        return 1;
    }
    tbl_init(t);
    t.edit = edit;
    t.add_save = tbl_save_new;
    t.change_save = tbl_save_change;
    t.fields = desc.fields;
    t.perms = 0x07FF;
    t.lock_retries = 50;
    t.db = db;
    t.table_no = 1;
    t.rows = 16;
    t.rec_len = sizeof buf;
    t.last_cmd = CMD_TOP;
    t.key_index = 1;
    t.confirm = false;
    t.messages = false;
    t.first_row = &first_row;
    t.index = &key_number;
    t.match = &match;
    t.direction = &direction;
    t.row = &row;
    t.rec = &buf;
    fileset_state().quiet = true;
    reply("ready");

    for (;;) {
        std::istringstream in(next_command());
        std::string cmd;
        in >> cmd;
        if (cmd == "quit" || cmd.empty()) break;
        if (cmd == "change") {
            int entry = 0;
            std::string field;
            in >> entry >> field;
            int r = find_entry(entry);
            if (r == 0) {
                set_text(buf.fieldname, sizeof buf.fieldname, field);
                r = upd_rec(db, &buf);
            }
            reply(r == 0 ? "ok" : "failed " + std::to_string(r));
        } else if (cmd == "add" || cmd == "reserve") {
            in >> add_dbf >> add_field;
            hold = cmd == "reserve";
            edits = 0;
            outcome = "failed add";
            tbl_add(t, &head, &cur, 1, ROW_RECORD);
            tbl_free(t, &head, &cur);
            reply(outcome);
        } else if (cmd == "delete") {
            int entry = 0;
            in >> entry;
            int r = find_entry(entry);
            if (r == 0) r = del_rec(db, &buf);
            reply(r == 0 ? "ok" : "failed " + std::to_string(r));
        } else if (cmd == "lock") {
            int entry = 0;
            in >> entry;
            const int r = find_entry(entry);
            reply(r == 0 ? "ok" : "failed " + std::to_string(r));
        } else if (cmd == "unlock") {
            unlock_rec(db, &buf);
            reply("ok");
        } else {
            reply("failed command");
        }
    }
    close_file(db);
    return 0;
}
