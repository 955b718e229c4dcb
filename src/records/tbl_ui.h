// Where the table operations meet the user: their messages, notices and
// yes/no questions (the message boxes), and the user's last key (the field
// input's). Every text the table operations show goes through here; an
// observer installed by tests sees each one before its box opens.
#pragma once

#include "screen/keys.h"

struct TblUiState {
    void (*seen)(const char* text) = nullptr;
};

TblUiState& tbl_ui_state();
void tbl_ui_reset();

// A message that waits for acknowledgement (msg_box).
void tbl_message(const char* text);
// A notice that stays on the screen without waiting (msg_note).
void tbl_note(const char* text);
// A yes/no question (ask_yes_no): 1 Yes, 0 No or left with Esc.
int tbl_ask(const char* question);

KeyCode tbl_last_key();
void tbl_set_last_key(KeyCode key);
