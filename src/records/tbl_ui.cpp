// The table operations' messages, questions and last key.
#include "records/tbl_ui.h"

#include "screen/field.h"
#include "screen/msgbox.h"

// Holds one optional observer hook and hands texts on to the message boxes; a text goes in as an
// argument of "%s", so a percent sign in it is shown as it stands.
TblUiState& tbl_ui_state() {
    static TblUiState s;
    return s;
}

void tbl_ui_reset() { tbl_ui_state() = TblUiState{}; }

namespace {

void observe(const char* text) {
    // Without an installed hook nothing happens here.
    if (auto hook = tbl_ui_state().seen) hook(text);
}

}  // namespace

void tbl_message(const char* text) {
    observe(text);
    msg_box("%s", text);
}

void tbl_note(const char* text) {
    observe(text);
    msg_note("%s", text);
}

int tbl_ask(const char* question) {
    observe(question);
    return ask_yes_no(99, "%s", question) ? 1 : 0;
}

KeyCode tbl_last_key() { return last_key(); }
void tbl_set_last_key(KeyCode key) { set_last_key(key); }
