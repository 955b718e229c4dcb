// Context help for the programs: help_init finds the module's help files
// and installs the help hook that F1 reaches on every screen; a request
// shows the message in its own window, which scrolls, moves, resizes,
// keeps its own box and colours, and offers editing of the text.
#pragma once

#include "help/help_files.h"
#include "screen/window.h"

#include <string>

struct HelpView {
    std::string base;        // help base name of the run; empty: no help
    int top_line = 1;        // first text line in the window
    int hoff = 0;            // characters skipped at the left of every line
    bool end_flag = false;   // the next redraw puts the end marker on the last row
    WinTag tag{};            // temporary tag of a caller's window without one
    int last_result = 0;     // what the hook's last request returned
};

HelpView& help_view_state();
void help_reset();

// Takes the editor command from the environment, installs the help hook and
// finds the module's help files (the user's own copy under
// $XDG_DATA_HOME/koral first, then along PATH, beside the program, in
// ../share/koral beside it, else the current directory). Returns 1.
int help_init(const std::string& module);
// 0 for a negative number or without a hook; else what the hook does.
int help_request(int n);
// The installed hook: 0 without a base name; else the message is shown
// with the cursor hidden.
int help_show(int n);
int callhelp(const std::string& b, int n);

// The help window of the current message, kept on the screen.
void help_window();
void show_help_lines();
void help_line_out(int row, int col, int normal, int high, int cells, const std::string& text, int tab);
void scroll_help();
void popup(HelpWindow& w);
void help_setup(HelpWindow& w);
void resize_help();
void move_help();
// The setup values brought into the ranges the screen can show.
void help_sane(HelpWindow& w);
// The tag of the help window, and its key bar.
const WinTag* help_window_tag();
void help_keybar();
