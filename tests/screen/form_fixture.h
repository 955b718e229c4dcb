// Field input, choices, boxes and pick lists on the in-memory screen: the
// window system of screen_fixture.h, the state of fields, choices and pick
// lists reset, keys scripted by their key values, clicks, and a count of
// bells (the bell goes to standard output).
#pragma once

#include "screen_fixture.h"

#include "screen/choice.h"
#include "screen/field.h"
#include "screen/helphook.h"
#include "screen/picklist.h"

#include "util/datetime.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

struct FormsTest : ScreenTest {
    void SetUp() override {
        ScreenTest::SetUp();   // every module of the screen reset
    }

    // The BIOS pair of a key value, as the keyboard delivers it.
    static void key(KeyCode k) {
        struct Named {
            KeyCode key;
            uint8_t ch, scan;
        };
        static const Named named[] = {
            {Enter, 13, 0x1C}, {Tab, 9, 0x0F}, {Esc, 27, 0x01}, {Bs, 8, 0x0E},
            {Left, 0, 0x4B}, {Right, 0, 0x4D}, {Up, 0, 0x48}, {Down, 0, 0x50},
            {Ins, 0, 0x52}, {Del, 0, 0x53}, {Home, 0, 0x47}, {End, 0, 0x4F},
            {PgUp, 0, 0x49}, {PgDn, 0, 0x51}, {F1, 0, 0x3B}, {F2, 0, 0x3C},
            {F3, 0, 0x3D}, {F6, 0, 0x40},
        };
        if (k < 256) {
            plat::mem_key(uint8_t(k), 0);
            return;
        }
        for (const Named& n : named)
            if (n.key == k) {
                plat::mem_key(n.ch, n.scan);
                return;
            }
        ADD_FAILURE() << "no BIOS pair for key " << std::hex << k;
    }
    static void keys(std::initializer_list<KeyCode> ks) {
        for (KeyCode k : ks) key(k);
    }
    static void type(const std::string& text) { plat::mem_type(text); }

    // A left click at a screen cell (1-based): press, then release.
    static void click(int col, int row) {
        plat::mem_mouse(col, row, 1);
        plat::mem_mouse(col, row, 0);
    }
    static void press(int col, int row) { plat::mem_mouse(col, row, 1); }
    static void release(int col, int row) { plat::mem_mouse(col, row, 0); }

    static bool script_done() { return plat::mem_state().script.empty(); }

    // Bells written while f runs.
    template <typename F>
    static int bells(F&& f) {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        f();
        std::fflush(stdout);
        const std::string out = ::testing::internal::GetCapturedStdout();
        return int(std::count(out.begin(), out.end(), '\a'));
    }

    // The screen after a refresh: a row of text (0-based screen row and
    // column) and the colour index a cell shows.
    static std::string shown(int row, int col, int count) {
        refresh_w();
        return text(row, col, count);
    }
    static bool cell_colour(int row, int col, int index) {
        return attr(row, col) == video_state().active[index];
    }
};
