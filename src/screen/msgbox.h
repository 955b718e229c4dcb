// Message boxes and questions: framed boxes centred on the screen whose text
// comes from a printf-style format (callers pass user data through "%s").
// "\n" starts a new line; words between "^" marks are highlighted. Before
// the window system is up, msg_box and msg_note write the text and a line
// end to the standard error stream instead.
#pragma once

#include <string>
#include <string_view>

// Kinds of box.
enum BoxKind { BOX_MESSAGE, BOX_NOTICE, BOX_YES_NO, BOX_YES_NO_CANCEL };

// Size and place of a box (1-based screen position).
struct BoxGeometry {
    int row = 1, col = 1, height = 0, width = 0;
    int text_width = 0;   // columns of text inside the frame and margins
};

// The geometry of a box for a formatted text on a screen of the given
// managed size. Lines are measured without their "^" marks; a line wider
// than the screen allows is wrapped at a blank (a word longer than the
// line at the edge) and adds its extra rows; the box never grows beyond
// the screen.
BoxGeometry box_geometry(std::string_view text, BoxKind kind, int rows, int cols);

// Waits for "O", "o", Enter, Esc, a mouse release or key 0; returns 1.
int msg_box(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Shows the text until the screen is next refreshed; returns at once (0).
int msg_note(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// 1 for Yes, 0 for No, Esc or Tab. The code is accepted and not used.
// Without the window system the question goes to standard error and is
// answered as Esc would be.
int ask_yes_no(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// 1 for Yes, 0 for No, -1 for Cancel, Esc or Tab.
int ask_yes_no_cancel(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A question with the choices given (count of them, at most 4), the one at
// preselected highlighted first: the index chosen, -1 for Esc or Tab.
// Without the window system the question goes to standard error and is
// answered as Esc would be.
int ask_choice(const char* const* labels, int count, int preselected, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// Installs msg_box as the message hook of the date and time parser.
void msg_install_hooks();
