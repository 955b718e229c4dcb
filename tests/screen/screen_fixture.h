// The screen layer on the in-memory devices: a fresh window system over a
// 25-line screen for every test.
#pragma once

#include "screen/screen.h"
#include "platform/screen_device_mem.h"
#include "screen/screen_layer.h"
#include "util/state.h"

#include <gtest/gtest.h>

#include <string>

struct ScreenTest : ::testing::Test {
    void SetUp() override { start(25, 80, true); }
    void TearDown() override { screen_layer_reset(); }

    // A new window system on a screen of the given size; the first refresh
    // is done and the count of written cells starts from 0.
    static void start(int lines, int cols, bool colour) {
        screen_layer_reset();
        plat::mem_reset(lines, cols, colour);
        plat::use_mem_devices();
        init_w(lines, cols);
        refresh_w();
        plat::mem_state().written = 0;
    }

    static long written() { return plat::mem_state().written; }
    static void clear_written() { plat::mem_state().written = 0; }
    static uint8_t ch(int row, int col) { return plat::mem_cell(row, col).ch; }
    static uint8_t attr(int row, int col) { return plat::mem_cell(row, col).attr; }
    static std::string text(int row, int col, int count) { return plat::mem_text(row, col, count); }

    // Top-level windows in the stack, and all windows with their children.
    static int stack_size() {
        int n = 0;
        for (Window* w = win_state().root; w; w = w->next) ++n;
        return n;
    }
    static int children(const Window* w) {
        int n = 0;
        for (Window* c = w->children; c; c = c->next) ++n;
        return n;
    }
};
