// The glyphs of the LineChars fonts: the encoding of the PC line-drawing
// and block characters, and each glyph's path in its 1000 by 1000 cell.
#pragma once

#include <string>
#include <vector>

namespace prt {

struct PsEncoding {
    int code;
    const char* glyph;
};
extern const PsEncoding ps_encoding[44];

// A glyph: its name, filled or stroked, and its path written as groups
// separated by ";", each a list of "x y" points separated by ",", the first
// point of a group being a moveto. "" for the empty .notdef; "shade" for the
// generated rows of the shade block.
struct PsGlyph {
    const char* name;
    bool filled;
    const char* paths;
};
extern const PsGlyph ps_glyphs[45];

// The path lines of a glyph as the prolog writes them.
std::vector<std::string> ps_path_lines(const PsGlyph& g);

}  // namespace prt
