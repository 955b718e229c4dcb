// koral's full-screen phase: the kit adaptor, the screen, and the passes of
// the entry screen, each between an open and a close of the dictionary.
#pragma once

// True when standard input and output are terminals: without one the
// program does its command line only.
bool interactive_terminal();

// Runs the phase; returns when a pass ends with the run flag 0. It is
// interactive_setup (adaptor, windows, mouse, colours, background window
// and the entry screen's frame), interactive_passes (open the dictionary,
// a pass, close, while the run flag is set) and interactive_end (the
// terminal back as it was).
void run_interactive();
void interactive_setup();
void interactive_passes();
void interactive_end();

// Opens DBFDATA through the file set for a pass (creating it and its
// indexes when missing), after the index check with the pending rebuild
// count; every failure ends the program through the file-set error path.
void open_dictionary(int pending);
// Closes it again.
void close_dictionary();

// Shows kit errors in a message box while the screen is up.
void screen_kit_error(int number, const char* text);
