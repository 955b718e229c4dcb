// The entry count line.
#include "dict/entry_count.h"

#include "dict/entry_state.h"
#include "screen/draw.h"

// Prints the entry count; the trailing blanks wipe the tail of a longer earlier line.
void show_entry_count() {
    const long n = dict_count();
    if (n < 1) printf_w(23, 15, 1, "%s entries   ", "No");
    else printf_w(23, 15, 1, "%ld entries   ", n);
}
