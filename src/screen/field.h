// Input fields: a text buffer shown at a fixed place of the current window
// and edited under a picture (picture.h). edit_field is the standard editor
// (insert and overwrite, numeric sign and point, horizontal scrolling,
// automatic exit when the picture is full); run_field wraps an editor with
// the four hooks of a field and the caller's exit keys; show_field shows a
// value that is not being edited.
#pragma once

#include "screen/keys.h"
#include "screen/picture.h"

#include <string>

struct InputField;
using FieldCheck = int (*)(InputField* f);      // pre hook and validator: 0 = skip / reject
using FieldEditor = KeyCode (*)(InputField* f);  // returns the key that ended the editing
using FieldPost = void (*)(InputField* f);

// Field options.
enum : unsigned {
    FO_STAY_END = 0x01,   // typing past the last position replaces the last character
    FO_EXIT_END = 0x08,   // typing past the end leaves the field
    FO_HOME_END = 0x20,   // Home and End leave the field
};

struct InputField {
    int row = 0, col = 0;        // 1-based within the current window
    int position = 0;            // the editor's data cursor when it last left the field
    char* buffer = nullptr;      // the value, NUL-terminated, room for width + 1 bytes
    const char* picture = nullptr;
    int help = -1;               // help number for F1 (negative: none)
    int width = 0;               // maximum length of the value
    int type = IT_CHAR;          // InputType
    int edit_colour = 0;         // colour index while edited
    int display_colour = 0;      // colour index when the editor leaves
    unsigned options = 0;        // FO_* (0x02 and 0x40 are carried, not tested)
    FieldCheck pre = nullptr;
    FieldEditor editor = nullptr;
    FieldCheck validator = nullptr;
    FieldPost post = nullptr;
};

// The editing state, shared by all fields (one is edited at a time).
struct FieldState {
    bool insert = false;         // Ins toggles it; kept from field to field
    KeyCode last_key = 0;        // the key that ended the last field or choice
    std::string pic;             // the editor's copy of the picture
    Picture parsed;              // the copy taken apart
    int cells = 0;               // display cells of the field's own picture
    std::string display;         // the value as shown
    int display_start = 0;       // first character of display shown in the first cell
    int cursor_col = 0;          // window column of the cursor
    int dc = 0;                  // data cursor: position in the value
    bool snap = false;           // numeric: the cursor is on the picture's point
    bool numeric = false, negative = false, display_form = false, auto_exit = false;
    bool sign_toggle = false;
    std::string undo;            // run_field's copy of the value at entry
    // While date_field_valid parses: the messages the parse gave, and the
    // message hook they go on to.
    int date_messages = 0;
    void (*date_forward)(const char*) = nullptr;
};

FieldState& field_state();
void field_reset();

// The program-wide last key.
KeyCode last_key();
void set_last_key(KeyCode key);

// Runs one field: pads the buffer with NULs to the width, calls the pre hook
// (0: returns Esc), keeps an undo copy, runs the editor until it ends with
// Enter, Esc, a mouse key or one of the exit keys (exits: ended by 0, may be
// null) that the validator accepts, restores the undo copy on Esc and calls
// the post hook unless the key is Esc. Returns the key.
KeyCode run_field(InputField* f, const KeyCode* exits);

// The standard editor; returns the key that ended the field.
KeyCode edit_field(InputField* f);

// Shows the value in display form through the field's own picture, in the
// given colour, without editing and without changing the buffer.
void show_field(const InputField* f, int colour);

// The text show_field writes (the display form through the field's own
// picture), for output that is not on the screen.
std::string field_text(const InputField* f);

// A validator for date and time fields: an empty value passes; otherwise the
// digits must read as a date or time under the field's picture taken as the
// pattern, without a message ("Invalid Month", "Invalid Hours", ...).
int date_field_valid(InputField* f);
