// The report viewer's search, as less has it: "/" asks for a text and shows
// the next line holding it at the top, "n" finds the next one, "N" the one
// before. Case is ignored; printer escapes and backspace overstrikes in the
// report do not hide a word.
#pragma once

#include "report/viewer.h"

#include <cstdio>
#include <string>

// The text a line shows: an escape character and the character after it,
// carriage returns and line feeds left out, a backspace taking back the
// character before it.
std::string view_plain_text(const std::string& line);

// The first line after `from` (forward) or before it (backward) whose plain
// text holds `text`, ignoring case; -1 when none does.
long view_find(std::FILE* f, const std::vector<int64_t>& offsets, const std::string& text, long from,
               bool forward);

// Asks for the text on the bottom row ("/" and an input field); the empty
// text on Esc or when nothing was typed.
std::string view_ask_search();

// One key of the search ('/', 'n' or 'N') on the viewer: moves v.top to the
// line found, or says "Pattern not found"; `last` keeps the text between
// searches. Returns false for any other key.
bool view_search_key(int key, ViewerState& v, std::FILE* f, std::string& last);
