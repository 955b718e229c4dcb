// The entry screen in process: a scratch directory holding a dictionary,
// the window system on the in-memory screen, scripted keys, and helpers
// that read the screen and the stored entries back.
#pragma once

#include "scratch.h"

#include "dict/dict_files.h"
#include "dict/entry_pass.h"
#include "dict/entry_state.h"
#include "dict/interactive.h"
#include "dict/koral_state.h"
#include "kit/kit.h"
#include "platform/screen_device_mem.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "records/tbl_ui.h"
#include "records/trans.h"
#include "screen/screen.h"
#include "screen/choice.h"
#include "screen/field.h"
#include "screen/picklist.h"
#include "util/state.h"

#include <cstdio>
#include <string>
#include <vector>

class EntryScreen : public Scratch {
public:
    void SetUp() override {
        Scratch::SetUp();
        reset_all();
    }
    void TearDown() override {
        EXPECT_TRUE(plat::mem_state().script.empty()) << "scripted keys left over";
        if (entry_state().db >= 0) close_dictionary();
        reset_all();
        Scratch::TearDown();
    }
    static void reset_all() {
        fresh_state();
        plat::mem_reset(25, 80, true);
        plat::use_mem_devices();
        messages().clear();
        entry_state().seen = [](const char* text) { messages().emplace_back(text); };
        tbl_ui_state().seen = [](const char* text) { messages().emplace_back(text); };
    }

    // Every message and question shown, in order.
    static std::vector<std::string>& messages() {
        static std::vector<std::string> v;
        return v;
    }

    // A dictionary of the given entries (entry numbers from 1), created
    // through the kit with its three indexes.
    struct Row {
        const char* dbf;
        const char* field;
        char type;
        int width, decimals;
    };
    static void make_dict(const std::vector<Row>& rows) {
        ASSERT_GE(open_dict_table(), 0);
        long n = 0;
        for (const Row& r : rows)
            ASSERT_EQ(append_entry({++n, r.dbf, r.field, std::string(1, r.type), r.width, r.decimals}), 0);
        ASSERT_EQ(rebuild_indexes(REBUILD_SILENT), 0);
        kit_close_all();
    }
    // n entries: table "T<i / 10>", field "F<i>", type C, width i % 50 + 1.
    static void make_numbered(int n) {
        std::vector<std::string> names;
        names.reserve(size_t(2 * n));
        std::vector<Row> rows;
        for (int i = 1; i <= n; ++i) {
            char dbf[16], field[16];
            std::snprintf(dbf, sizeof dbf, "T%02d", i / 10);
            std::snprintf(field, sizeof field, "F%d", i);
            names.emplace_back(dbf);
            names.emplace_back(field);
        }
        for (int i = 0; i < n; ++i) rows.push_back({names[size_t(2 * i)].c_str(), names[size_t(2 * i + 1)].c_str(), 'C', i % 50 + 1, 0});
        make_dict(rows);
    }

    // The live entries of DBFDATA.DBF in record order (deleted ones left
    // out); every kit table is closed afterwards.
    static std::vector<Entry> live() {
        std::vector<Entry> all = entries();
        std::vector<Entry> out;
        if (kit_use("DBFDATA") < 0) return out;
        for (long r = 1; r <= long(all.size()); ++r) {
            kit_go(r);
            if (kit_record_buffer()[0] != '*') out.push_back(all[size_t(r - 1)]);
        }
        kit_close_all();
        return out;
    }

    // The screen up and the dictionary open, as at the start of a pass.
    static void start(bool first_pass = false) {
        koral_state().first_pass = first_pass ? 1 : 0;
        interactive_setup();
        open_dictionary(0);
    }

    // Scripted input.
    static void key(KeyCode k) {
        struct Named {
            KeyCode key;
            uint8_t ch, scan;
        };
        static const Named named[] = {
            {Enter, 13, 0x1C}, {Esc, 27, 0x01}, {Tab, 9, 0x0F}, {Bs, 8, 0x0E}, {Up, 0, 0x48},
            {Down, 0, 0x50}, {Left, 0, 0x4B}, {Right, 0, 0x4D}, {Home, 0, 0x47}, {End, 0, 0x4F},
            {PgUp, 0, 0x49}, {PgDn, 0, 0x51}, {F1, 0, 0x3B}, {F2, 0, 0x3C}, {F3, 0, 0x3D},
            {F4, 0, 0x3E}, {F5, 0, 0x3F}, {F6, 0, 0x40}, {F10, 0, 0x44}, {Del, 0, 0x53},
        };
        for (const Named& n : named)
            if (n.key == k) {
                plat::mem_key(n.ch, n.scan);
                return;
            }
        ADD_FAILURE() << "no scan code for key " << k;
    }
    // One C entry typed on the new row of an add and confirmed: the
    // Database typed (db null: the one the row offers), the field name.
    static void add_row(const char* db, const char* field) {
        if (db) type(db);
        key(Enter);
        type(field);
        key(Enter);
        type("C");
        key(F2);
        type("y");
    }
    static void keys(std::initializer_list<KeyCode> ks) {
        for (KeyCode k : ks) key(k);
    }
    static void type(const std::string& text) { plat::mem_type(text); }
    // Replaces the value of a numeric field: its old digits deleted first.
    static void retype(const std::string& text, int old_length = 3) {
        for (int i = 0; i < old_length; ++i) key(Del);
        type(text);
    }

    // Runs one pass on the scripted keys (which must end it).
    static void pass() { entry_pass(); }

    // Screen text: row (1-based) from column col (1-based), count cells.
    static std::string text(int row, int col, int count) {
        refresh_w();
        return plat::mem_text(row - 1, col - 1, count);
    }
    static std::string trimmed(int row, int col, int count) {
        std::string s = text(row, col, count);
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // Physical attribute of a cell (1-based).
    static uint8_t attr(int row, int col) {
        refresh_w();
        return plat::mem_cell(row - 1, col - 1).attr;
    }
    static uint8_t ch(int row, int col) {
        refresh_w();
        return plat::mem_cell(row - 1, col - 1).ch;
    }
    // The entry number shown on page row i (0-based), 0 when blank.
    static int shown_entry(int i) { return std::atoi(text(ENTRY_FIRST_ROW + i, 13, 6).c_str()); }
    static std::string shown_db(int i) { return trimmed(ENTRY_FIRST_ROW + i, 22, 13); }
    static std::string shown_field(int i) { return trimmed(ENTRY_FIRST_ROW + i, 38, 10); }
    // Page row of the highlighted record (colour 3), -1 when none.
    static int current_row() {
        for (int i = 0; i < ENTRY_ROWS; ++i)
            if (attr(ENTRY_FIRST_ROW + i, 22) == colour_table[3]) return i;
        return -1;
    }
};
