// A real DBFDATA table browsed and edited through a TableCtx as the entry
// screen sets it up: 16 rows, every right, key index 1, the window system on
// the in-memory screen with a show hook that writes each row there, the
// message boxes answered by scripted keys, and every text the table
// operations show recorded.
#pragma once

#include "records/autokey.h"
#include "records/fieldxfer.h"
#include "kitdb_fixture.h"
#include "kit/ndx/ndx.h"
#include "screen/screen.h"
#include "platform/screen_device_mem.h"
#include "records/tbl.h"
#include "records/tbl_ui.h"
#include "records/trans.h"
#include "util/state.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test {

// Texts shown by the table operations, in order.
inline std::vector<std::string>& shown() {
    static std::vector<std::string> v;
    return v;
}

// The hooks of the context under test call these (set by each test).
struct Hooks {
    std::function<int(int mode)> edit;
    std::function<void(int index)> key_entry;
    std::function<void()> key_choice;
    // Show hook calls: (mode, attr, row counter).
    struct Show { int mode, attr, row; };
    std::vector<Show> shows;
};
inline Hooks& hooks() {
    static Hooks h;
    return h;
}

class TableTest : public KitDb {
protected:
    static constexpr int kFirstRow = 6;   // screen row of the page's first row

    void SetUp() override {
        KitDb::SetUp();
        tbl_set_last_key(0);
        plat::mem_reset(25, 80, true);
        plat::use_mem_devices();
        init_w(25, 80);
        refresh_w();
        shown().clear();
        hooks() = Hooks{};
        tbl_ui_state().seen = [](const char* text) { shown().emplace_back(text); };

        db = open_dict();
        ASSERT_GE(db, 0);
        tbl_init(t);
        t.edit = [](int mode, TableCtx&, RowNode**, RowNode**, int) {
            return hooks().edit ? hooks().edit(mode) : 0;
        };
        t.add_save = tbl_save_new;
        t.change_save = tbl_save_change;
        t.show = show_row;
        t.key_entry = [](int i) {
            if (hooks().key_entry) hooks().key_entry(i);
        };
        t.key_choice = [] {
            if (hooks().key_choice) hooks().key_choice();
        };
        t.fields = desc.fields;
        t.perms = 0x07FF;
        t.lock_retries = 50;
        t.db = db;
        t.table_no = 1;
        t.rows = 16;
        t.rec_len = sizeof(DictRec);
        t.last_cmd = CMD_TOP;
        t.key_index = 1;
        t.screen_word = 1;
        t.first_row = &first_row;
        t.index = &index;
        t.match = &match;
        t.direction = &direction;
        t.row = &row;
        t.rec = &buf;
        current() = this;
    }

    void TearDown() override {
        tbl_free(t, &head, &cur);
        EXPECT_TRUE(plat::mem_state().script.empty()) << "scripted keys left over";
        tbl_set_last_key(0);
        current() = nullptr;
        KitDb::TearDown();
    }

    static TableTest*& current() {
        static TableTest* p = nullptr;
        return p;
    }

    // The show hook: the record buffer on the screen row of the row counter,
    // "> " in front of the current row.
    static void show_row(int mode, int attr) {
        TableTest* self = current();
        hooks().shows.push_back({mode, attr, *self->t.row});
        if (*self->t.row >= self->t.rows) return;
        char text[64] = "";
        if (attr != ROW_BLANK) {
            const DictRec& r = self->buf;
            std::snprintf(text, sizeof text, "%s%6d %-13.13s %-10.10s", mode == SHOW_CURRENT ? "> " : "  ",
                          int(r.entrynum), r.dbfname, r.fieldname);
        }
        put_sw(kFirstRow + *self->t.row, 1, mode == SHOW_CURRENT ? 2 : 1, 40, text);
    }

    // Scripted answers to the message boxes.
    static void ok() { plat::mem_key(13, 0x1C); }
    static void yes() { plat::mem_type("y"); }
    static void no() { plat::mem_type("n"); }

    // The screen row i of the page (0-based), without trailing blanks.
    std::string screen_row(int i) {
        refresh_w();
        std::string s = plat::mem_text(kFirstRow - 1 + i, 0, 40);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static std::string row_text(bool current, int entry, const char* dbf, const char* field) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%6d %-13.13s %-10.10s", current ? "> " : "  ", entry, dbf, field);
        std::string s = text;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    // After entry 3 of five went (deleted here or by another user): the page
    // 1, 2, 4, 5 with 4 current on row 2, the row below the last blank.
    void expect_page_without_3() {
        const Page p = page();
        EXPECT_EQ(p.entries, (std::vector<int>{1, 2, 4, 5}));
        EXPECT_EQ(p.cur, 2);
        EXPECT_EQ(row, 2);
        EXPECT_EQ(buf.entrynum, 4);
        EXPECT_EQ(screen_row(2), row_text(true, 4, "T00", "F4"));
        EXPECT_EQ(screen_row(4), "");
    }

    // Entry numbers of the list from its first node, checking its links and
    // row indexes on the way; the page head's and current node's positions.
    struct Page {
        std::vector<int> entries;
        int head = -1, cur = -1;
    };
    Page page() {
        Page p;
        RowNode* n = head ? head : cur;
        while (n && n->prev) n = n->prev;
        RowNode* before = nullptr;
        for (int i = 0; n; n = n->next, ++i) {
            EXPECT_EQ(n->prev, before);
            EXPECT_EQ(n->index, i);
            DictRec r;
            std::memcpy(&r, n->rec(), sizeof r);
            p.entries.push_back(r.entrynum);
            if (n == head) p.head = i;
            if (n == cur) p.cur = i;
            before = n;
        }
        return p;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }

    // Stores records 1..n (entry i, table "T<i / 10>", field "F<i>").
    void fill_table(int n, int first = 1) {
        for (int i = first; i < first + n; ++i) {
            char dbf[16], field[16];
            std::snprintf(dbf, sizeof dbf, "T%02d", i / 10);
            std::snprintf(field, sizeof field, "F%d", i);
            DictRec r = dict_rec(i, dbf, field, 'C', 10, 0);
            ASSERT_EQ(add_rec(db, &r), 0) << i;
        }
    }

    // The live records of the table by entry number, read from DBFDATA.DBF
    // itself, so that the file-set position stays where it is.
    static std::map<int, DictRec> stored() {
        std::map<int, DictRec> m;
        std::FILE* f = std::fopen("DBFDATA.DBF", "rb");
        if (!f) return m;
        std::string file;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) file.append(chunk, n);
        std::fclose(f);
        auto u16 = [&](size_t at) { return size_t(uint8_t(file[at])) | size_t(uint8_t(file[at + 1])) << 8; };
        const size_t count = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
        std::map<std::string, std::pair<size_t, size_t>> fields;   // name: offset, width
        size_t offset = 1;
        for (size_t d = 32; d + 32 <= header && file[d] != 0x0D; d += 32) {
            const size_t width = uint8_t(file[d + 16]);
            fields[std::string(file.c_str() + d)] = {offset, width};
            offset += width;
        }
        for (size_t i = 0; i < count && header + (i + 1) * length <= file.size(); ++i) {
            const std::string rec = file.substr(header + i * length, length);
            if (rec[0] == '*') continue;
            auto field = [&](const char* name) {
                const auto [at, width] = fields[name];
                std::string v = rec.substr(at, width);
                v.erase(0, v.find_first_not_of(' '));
                v.erase(v.find_last_not_of(' ') + 1);
                return v;
            };
            DictRec r = dict_rec(std::atoi(field("ENTRYNUM").c_str()), field("DBFNAME").c_str(),
                                 field("FIELDNAME").c_str(), field("FIELDTYPE")[0],
                                 std::atoi(field("WIDTH").c_str()), std::atoi(field("DECIMALS").c_str()));
            EXPECT_EQ(m.count(r.entrynum), 0u) << "entry " << r.entrynum << " twice";
            m[r.entrynum] = r;
        }
        return m;
    }

    int top() { return tbl_top(t, &head, &cur, 1, ROW_RECORD); }
    int end() { return tbl_end(t, &head, &cur, 1, ROW_RECORD); }
    int next() { return tbl_next(t, &head, &cur, 1, ROW_RECORD); }
    int prev() { return tbl_prev(t, &head, &cur, 1, ROW_RECORD); }
    int select() { return tbl_select(t, &head, &cur, 1, ROW_RECORD); }
    int keys() { return tbl_keys(t, &head, &cur, 1, ROW_RECORD); }
    int add() { return tbl_add(t, &head, &cur, 1, ROW_RECORD); }
    int change() { return tbl_change(t, &head, &cur, 1, ROW_RECORD); }
    int del() { return tbl_delete(t, &head, &cur, 1, ROW_RECORD); }

    // What the entry screen's Entry # field does while a record is added:
    // a zero value becomes "1", then the next key is reserved.
    int reserve_key() {
        char* text = entry_text;
        if (std::strtol(text, nullptr, 10) == 0) std::strcpy(text, "1");
        const int r = auto_key(text, "zz,zz9", 6, t, &head, &cur, desc.fields[0]);
        text_to_fld(text, "zz,zz9", t, desc.fields[0]);
        return r;
    }
    // Fills the rest of the record being edited.
    void type_record(const char* dbf, const char* field) {
        std::memset(buf.dbfname, 0, sizeof buf.dbfname);
        std::memcpy(buf.dbfname, dbf, strnlen(dbf, sizeof buf.dbfname));
        std::memset(buf.fieldname, 0, sizeof buf.fieldname);
        std::memcpy(buf.fieldname, field, strnlen(field, sizeof buf.fieldname));
        buf.fieldtype = 'C';
        buf.width = 10;
    }

    int db = -1;
    TableCtx t{};
    RowNode* head = nullptr;
    RowNode* cur = nullptr;
    DictRec buf{};
    int first_row = kFirstRow, index = 1, match = 0, direction = 1, row = 0;
    char entry_text[8] = "";
};

// Checks that the table and its three indexes agree: every live record is
// in each index exactly once under its own key, and every index entry names
// a record of the table under that record's key. Closes the file set first.
inline void expect_indexes_agree() {
    for (int d = 0; d < DB_MAX; ++d)
        if (db_slot(d).in_use) close_file(d);
    kit_close_all();
    const int ref = kit_use("DBFDATA");
    ASSERT_GE(ref, 0);
    std::vector<ndx::FieldInfo> info;
    int offset = 1;
    for (int i = 1; i <= kit_field_count(); ++i) {
        const long f = kit_field_at(i);
        info.push_back({kit_field_name(f), kit_field_type(f), offset, kit_field_width(f), kit_field_decimals(f)});
        offset += kit_field_width(f);
    }
    const long count = kit_reccount();
    std::vector<std::string> records(size_t(count) + 1);
    for (long r = 1; r <= count; ++r) {
        ASSERT_EQ(kit_go(r), 0);
        records[size_t(r)].assign(kit_record_buffer(), size_t(kit_record_length()));
    }
    for (const char* name : {"DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}) {
        ndx::File f;
        ASSERT_EQ(ndx::open(f, name), 0) << name;
        ndx::Expr e;
        std::string err;
        ASSERT_TRUE(ndx::compile(f.expr_text, info, e, err)) << err;
        std::vector<std::pair<std::string, uint32_t>> entries;
        ASSERT_EQ(ndx::entries(f, entries), 0);
        std::vector<int> seen(size_t(count) + 1, 0);
        for (const auto& [key, rec] : entries) {
            ASSERT_GE(rec, 1u) << name;
            ASSERT_LE(long(rec), count) << name;
            EXPECT_EQ(ndx::compare(f.key_type, key, ndx::eval(e, records[rec].data())), 0)
                << name << " record " << rec << " under a stale key";
            ++seen[rec];
        }
        for (long r = 1; r <= count; ++r) {
            if (records[size_t(r)][0] == '*') continue;
            EXPECT_EQ(seen[size_t(r)], 1) << name << " record " << r;
        }
    }
    kit_close_all();
}

}  // namespace test
