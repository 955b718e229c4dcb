// Building a help file set from a plain text source, as the build does for
// the texts shipped with the programs.
//
// Source format: lines before the first message are comments. A message
// starts with a line "@N" (N its number, 1 to 65534), optionally followed
// by its window: "@N top left width height". The lines up to the next "@"
// line are its text; blank lines at its end are dropped. "^" marks
// highlighted words as in every help text. A line beginning "@@" stands
// for a text line beginning with a single "@".
#pragma once

#include "help/help_files.h"

#include <string>
#include <vector>

struct HelpSource {
    int number = 0;
    HelpWindow win;
    std::string text;   // lines, each ended by "\n"
};

// The messages of a source text; false and a message in error (with the
// line number) when the source is wrong.
bool parse_help_source(const std::string& source, std::vector<HelpSource>& out, std::string& error);
// Writes a new help file set (base + ".hlp", ".ndx"), replacing any old
// one; numbers without a message get an empty one. false on failure.
bool build_help_set(const std::string& base, const std::vector<HelpSource>& messages, std::string& error);
