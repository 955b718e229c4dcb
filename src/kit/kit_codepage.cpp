// The code-page byte of .DBF headers: reading the current table's, and the
// one new tables get.
#include "kit/kit.h"
#include "kit/kit_state.h"

using namespace kit;

int kit_codepage_id() {
    Table* t = current_table("code page");
    if (!t) return -1;
    uint8_t id = 0;
    if (!read_full(t->fd, &id, 1, 29)) return -1;
    return id;
}

void kit_set_new_codepage_id(int id) { state().new_codepage_id = static_cast<uint8_t>(id); }
