// Message boxes and questions: framed boxes centred on the screen whose text
// comes from a printf-style format (callers pass user data through "%s").
// Before the window system is up, msg_box and msg_note write the text and a
// line end to the standard error stream instead.
#pragma once

int msg_box(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int msg_note(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// 1 for Yes, 0 for No, Esc or Tab. The code is accepted and not used.
int ask_yes_no(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// 1 for Yes, 0 for No, -1 for Cancel, Esc or Tab.
int ask_yes_no_cancel(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
