// A kit table selection for the length of a scope: the table selected when
// the scope ends is chosen when it begins, on every way out.
#pragma once

#include "kit/kit.h"

struct KitSelection {
    int back = -1;   // selected at the end; -1 = the selection stays as it is
    // Selects ref (-1: the current table stays); the table selected before
    // is selected again at the end.
    explicit KitSelection(int ref) : back(kit_select(ref)) {}
    // Leaves the selection as it is now and selects back_to at the end.
    struct EndingOn {};
    static constexpr EndingOn ending_on{};
    KitSelection(EndingOn, int back_to) : back(back_to) {}
    ~KitSelection() {
        if (back >= 0) kit_select(back);
    }
    KitSelection(const KitSelection&) = delete;
    KitSelection& operator=(const KitSelection&) = delete;
};
