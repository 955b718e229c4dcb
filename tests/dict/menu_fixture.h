// Fixture of the main-menu tests: the scratch directory of the dictionary
// tests with an open dictionary that entries are added to directly, and the
// operations' messages recorded instead of shown.
#pragma once

#include "scratch.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dict/dict_files.h"
#include "records/dbfdata.h"
#include "dict/menu_say.h"
#include "kit/kit.h"

struct DictLine {
    long num;
    const char* db;
    const char* field;
    const char* type;
    long width, dec;
};

class MenuOps : public Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        menu_say_state().show = [](const std::string&) {};
        // Questions are answered with their first choice (Yes) unless a
        // test says otherwise; menu_say_state().asked holds them.
        menu_say_state().ask = [](const std::string&, const std::vector<std::string>&) { return answer(); };
        answer() = 0;
    }
    // The index of the choice the next questions get.
    static int& answer() {
        static int a = 0;
        return a;
    }
    static std::vector<std::string>& asked() { return menu_say_state().asked; }
    void TearDown() override {
        Scratch::TearDown();
    }

    // Opens (creating) DBFDATA and appends the lines in the order given.
    static void add_entries(const std::vector<DictLine>& lines) {
        ASSERT_GE(open_dict_table(), 0);
        for (const DictLine& l : lines)
            ASSERT_GE(append_entry({l.num, l.db, l.field, l.type, l.width, l.dec}), 0);
    }

    static std::vector<std::string>& said() { return menu_say_state().said; }

public:
    // The names of the scratch directory, sorted.
    static std::set<std::string> names() {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator("."))
            out.insert(e.path().filename().string());
        return out;
    }

    struct Field {
        std::string name;
        char type;
        int width, dec;
        bool operator==(const Field&) const = default;
    };
protected:
    // The fields of a table, read through the kit (closed again).
    static std::vector<Field> fields_of(const std::string& table) {
        std::vector<Field> out;
        const int was = kit_select(-1);
        const int ref = kit_use(table.c_str());
        EXPECT_GE(ref, 0) << table;
        if (ref < 0) return out;
        for (int i = 1; i <= kit_field_count(); ++i) {
            const long f = kit_field_at(i);
            out.push_back({kit_field_name(f), kit_field_type(f), kit_field_width(f),
                           kit_field_decimals(f)});
        }
        kit_close(ref);
        if (was >= 0) kit_select(was);
        return out;
    }
};

inline std::ostream& operator<<(std::ostream& os, const MenuOps::Field& f) {
    return os << f.name << "/" << f.type << "/" << f.width << "/" << f.dec;
}

// The same on the in-memory screen with the window system up, for the
// menu's window and the operations that draw.
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "dict/kitwin.h"
#include "dict/main_menu.h"
#include "dict/menu_ops.h"
#include "platform/screen_device_mem.h"
#include "screen/screen.h"
#include "util/state.h"

class MenuScreen : public MenuOps {
protected:
    void SetUp() override {
        MenuOps::SetUp();
        plat::mem_reset(25, 80, true);
        plat::use_mem_devices();
        init_w(25, 80);
        refresh_w();
    }
    void TearDown() override {
        release_holder();
        MenuOps::TearDown();
    }

    // Keys as the terminal would deliver them.
    static void key(uint8_t ch, uint8_t scan) { plat::mem_key(ch, scan); }
    static void enter() { key(13, 0x1C); }
    static void esc() { key(27, 0x01); }
    static void up() { key(0, 0x48); }
    static void down() { key(0, 0x50); }
    static void f1() { key(0, 0x3B); }
    static void type(const std::string& s) { plat::mem_type(s); }
    static std::string text(int row, int col, int count) { return plat::mem_text(row, col, count); }
    static uint8_t attr(int row, int col) { return plat::mem_cell(row, col).attr; }
    static uint8_t ch(int row, int col) { return plat::mem_cell(row, col).ch; }

    // Another process that holds the table open through its own kit handle
    // until the test ends.
    void hold_open_elsewhere(const char* table) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        holder_ = ::fork();
        ASSERT_GE(holder_, 0);
        if (holder_ == 0) {
            ::close(ready[0]);
            kit_reset();
            kit_set_error_handler(nullptr);
            const char ok = kit_use(table) >= 0 ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1) ::_exit(3);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char got = 0;
        ASSERT_EQ(::read(ready[0], &got, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(got, 'y');
    }
    void release_holder() {
        if (holder_ <= 0) return;
        ::kill(holder_, SIGKILL);
        ::waitpid(holder_, nullptr, 0);
        holder_ = -1;
    }

    pid_t holder_ = -1;
};
