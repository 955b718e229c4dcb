// A temporary directory with a real DBFDATA (table and three indexes)
// written through the file set, the report program's settings and state
// fresh, the window system on the in-memory screen, a fixed clock, and the
// report built onto the device "File" through the print layer.
#pragma once

#include "kit/kit.h"
#include "platform/files.h"
#include "print/device.h"
#include "print/prtcap.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "report/report_build.h"
#include "report/report_dbfdata.h"
#include "report/report_layer.h"
#include "report/report_settings.h"
#include "screen_rec.h"
#include "tempdir.h"
#include "util/datetime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// One dictionary entry as the test writes it.
struct Entry {
    int32_t entry;
    std::string db, field;
    char type;
    int width, decimals;
};

inline DictRecord to_record(const Entry& e) {
    DictRecord r{};
    r.entrynum = e.entry;
    std::memcpy(r.dbfname, e.db.data(), std::min(e.db.size(), sizeof r.dbfname));
    std::memcpy(r.fieldname, e.field.data(), std::min(e.field.size(), sizeof r.fieldname));
    r.fieldtype = e.type;
    r.width = int16_t(e.width);
    r.decimals = int16_t(e.decimals);
    return r;
}

// 24 December 2026, 07:45:30 local time as the report's clock.
inline std::time_t fixed_clock() {
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 24;
    tm.tm_hour = 7;
    tm.tm_min = 45;
    tm.tm_sec = 30;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class ReportFixture : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        report_layer_reset();
        kit_set_error_handler([](int, const char*) {});
        kitdb_install(1);
        ASSERT_EQ(init_file("dbfdef", "", "", 1), 0);
        screen_start();
        datetime_state().clock_hook = fixed_clock;
    }
    void TearDown() override {
        report_layer_reset();
    }

    // The file set and the kit started afresh, the screen left as it is
    // (for a second dictionary within one test).
    static void restart_file_set() {
        fileset_reset();
        kitdb_reset();
        kit_reset();
        kitdb_install(1);
        ASSERT_EQ(init_file("dbfdef", "", "", 1), 0);
    }

    // Creates DBFDATA holding the entries (in this order) and opens it as
    // the report program does.
    int make_dict(const std::vector<Entry>& entries) {
        ReportDbDesc& d = report_db_desc();
        int db = open_file("DBFDATA", int(sizeof(DictRecord)), d.keys, d.fields, 20, 1);
        EXPECT_GE(db, 0);
        for (const Entry& e : entries) {
            DictRecord r = to_record(e);
            EXPECT_EQ(add_rec(db, &r), 0) << e.entry;
        }
        close_file(db);
        db = open_report_db();
        EXPECT_GE(db, 0);
        report_setup(db);
        return db;
    }

    // What build writes, printed to the device of the settings ("File" by
    // default) with the current printer.
    template <class Build>
    static void print_with(Build build) {
        ReportSettings& s = report_settings();
        prt::open_dev(s.device_name, s.serial, s.printer_name);
        build();
        prt::close_dev();
    }
    // The structure report printed so.
    static void print_report() {
        print_with([] { build_report(); });
    }

    static std::string read_file(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

// The selection screen's tests: the full-screen window, a device list
// without ports, and at the end a check that every scripted key was read.
class SelectFixture : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        creat_w(1, 1, screen_rows(), screen_cols());
        report_settings().devices = {"File"};
    }
    void TearDown() override {
        EXPECT_TRUE(script_done()) << "scripted keys left over";
        ReportFixture::TearDown();
    }
    // The text was on the screen at some key read.
    static bool shown(const std::string& text) {
        for (const std::string& s : snaps())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
};

// n entries: entry i in database "DB<i / 20>" with field "F<i>"; every
// tenth with a name that fills its field, widths and decimals varied.
inline std::vector<Entry> entries(int n) {
    std::vector<Entry> v;
    for (int i = 1; i <= n; ++i) {
        Entry e{i, "DB" + std::to_string(i / 20), "F" + std::to_string(i), "CNDLM"[i % 5], i * 7 % 255,
                i % 5 == 1 ? i % 16 : 0};
        if (i % 10 == 0) {
            e.db = "LONGDATABASE" + std::to_string(i / 10 % 10);
            e.field = "FIELDNAME" + std::to_string(i % 10);
        }
        v.push_back(e);
    }
    return v;
}

}  // namespace test
