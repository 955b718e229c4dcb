// The LineChars glyph table and the writing of glyph paths.
#include "print/ps_glyphs.h"

#include <cstdio>
#include <cstring>

namespace prt {

// The codes are not in strict order (0xB6 stands before 0xB5) and have gaps, such as 0xB1 and
// 0xB2, so a lookup has to scan the table or build its own index. Each glyph name here must also
// be the name of an entry in ps_glyphs.
const PsEncoding ps_encoding[44] = {
    {0xB0, "shade_block"}, {0xB3, "vertical"}, {0xB4, "right_tee"}, {0xB6, "dsright_tee"},
    {0xB5, "sdright_tee"}, {0xB7, "sdtop_right"}, {0xB8, "dstop_right"}, {0xB9, "dright_tee"},
    {0xBA, "dvertical"}, {0xBB, "dtop_right"}, {0xBC, "dbot_right"}, {0xBD, "sdbot_right"},
    {0xBE, "dsbot_right"}, {0xBF, "top_right"}, {0xC0, "bot_left"}, {0xC1, "up_tee"},
    {0xC2, "down_tee"}, {0xC3, "left_tee"}, {0xC4, "horizontal"}, {0xC5, "cross"},
    {0xC6, "sdleft_tee"}, {0xC7, "dsleft_tee"}, {0xC8, "dbot_left"}, {0xC9, "dtop_left"},
    {0xCA, "dup_tee"}, {0xCB, "ddown_tee"}, {0xCC, "dleft_tee"}, {0xCD, "dhorizontal"},
    {0xCE, "dcross"}, {0xCF, "dsup_tee"}, {0xD0, "sdup_tee"}, {0xD1, "dsdown_tee"},
    {0xD2, "sddown_tee"}, {0xD3, "sdbot_left"}, {0xD4, "dsbot_left"}, {0xD5, "dstop_left"},
    {0xD6, "sdtop_left"}, {0xD7, "sdcross"}, {0xD8, "dscross"}, {0xD9, "bot_right"},
    {0xDA, "top_left"}, {0xDB, "solid_block"}, {0xDC, "bot_block"}, {0xDF, "top_block"},
};

// Y grows upwards, so top_block covers 500 to 1000. Single strokes run through 500; double ones
// use x 400 and 600, or y 500 and 700. Strokes that leave the cell go right to its edge at 0 or
// 1000, which lets neighbouring cells join up. The strings must keep strictly to the "x y" form
// with "," and ";" between, because ps_path_lines advances by what it manages to parse.
const PsGlyph ps_glyphs[45] = {
    {".notdef", false, ""},
    {"solid_block", true, "0 0,1000 0,1000 1000,0 1000"},
    {"shade_block", false, "shade"},
    {"horizontal", false, "0 500,1000 500"},
    {"dhorizontal", false, "0 500,1000 500;0 700,1000 700"},
    {"vertical", false, "500 0,500 1000"},
    {"dvertical", false, "400 0,400 1000;600 0,600 1000"},
    {"cross", false, "0 500,1000 500;500 0,500 1000"},
    {"dcross", false, "0 500,400 500,400 0;0 700,400 700,400 1000;600 0,600 500,1000 500;600 1000,600 700,1000 700"},
    {"dscross", false, "0 500,1000 500;0 700,1000 700;500 0,500 1000"},
    {"top_left", false, "500 0,500 500,1000 500"},
    {"dtop_left", false, "400 0,400 700,1000 700;600 0,600 500,1000 500"},
    {"dstop_left", false, "500 0,500 700,1000 700;500 500,1000 500"},
    {"sdtop_left", false, "400 0,400 500,1000 500;600 0,600 500"},
    {"top_right", false, "0 500,500 500,500 0"},
    {"sdtop_right", false, "400 500,400 0;0 500,600 500,600 0"},
    {"dtop_right", false, "0 700,600 700,600 0;0 500,400 500,400 0"},
    {"bot_right", false, "0 500,500 500,500 1000"},
    {"dbot_right", false, "0 700,400 700,400 1000;0 500,600 500,600 1000"},
    {"sdbot_right", false, "400 500,400 1000;400 500,400 1000;0 500,600 500,600 1000"},
    {"bot_left", false, "500 1000,500 500,1000 500"},
    {"dbot_left", false, "600 1000,600 700,1000 700;400 1000,400 500,1000 500"},
    {"dsbot_left", false, "500 700,1000 700;500 1000,500 500,1000 500"},
    {"dsbot_right", false, "500 700,0 700;500 1000,500 500,0 500"},
    {"dstop_right", false, "0 700,500 700,500 0,500 500,0 500"},
    {"sdbot_left", false, "400 1000,400 500,1000 500;600 1000,600 500"},
    {"left_tee", false, "500 0,500 1000;500 500,1000 500"},
    {"dleft_tee", false, "400 0,400 1000;600 0,600 500,1000 500;1000 700,600 700,600 1000"},
    {"sdleft_tee", false, "500 0,500 1000;500 500,1000 500;500 700,1000 700"},
    {"sdright_tee", false,
     "0 500,500 500;400 0,400 1000;600 0,600 500,1000 500;1000 700,600 700,600 1000;0 700,500 700;500 0,500 1000"},
    {"dsleft_tee", false, "400 0,400 1000;600 0,600 1000;600 500,1000 500"},
    {"sdcross", false, "400 0,400 1000;600 0,600 1000;0 500,1000 500"},
    {"right_tee", false, "500 0,500 1000;500 500,0 500"},
    {"dright_tee", false, "600 1000,600 0;400 1000,400 700,0 700;0 500,400 500,400 0"},
    {"dsright_tee", false, "600 0,600 1000;400 0,400 1000;400 500,0 500"},
    {"up_tee", false, "0 500,1000 500;500 500,500 1000"},
    {"dup_tee", false, "0 700,400 700,400 1000;600 1000,600 700,1000 700;0 500,1000 500"},
    {"dsup_tee", false, "0 700,1000 700;0 500,1000 500;500 700,500 1000"},
    {"sdup_tee", false, "0 500,1000 500;400 500,400 1000;600 500,600 1000"},
    {"down_tee", false, "0 500,1000 500;500 500,500 0"},
    {"ddown_tee", false, "0 700,1000 700;0 500,400 500,400 0;600 0,600 500,1000 500"},
    {"dsdown_tee", false, "0 500,1000 500;500 500,500 0;0 700,1000 700"},
    {"sddown_tee", false, "0 500,1000 500;400 500,400 0;600 500,600 0"},
    {"top_block", true, "0 500,1000 500,1000 1000,0 1000"},
    {"bot_block", true, "0 500,1000 500,1000 0,0 0"},
};

namespace {

// The trailing blank lets pieces be joined into one line without a separator. Two ints of any
// value fit the buffer with room to spare.
void piece(std::string& out, bool move, int x, int y) {
    char buf[48];
    std::snprintf(buf, sizeof buf, move ? "%d %d moveto " : "%d %d lineto ", x, y);
    out += buf;
}

// Sixteen rows of short strokes, 62 units apart, two strokes to a row.
std::vector<std::string> shade_lines() {
    std::vector<std::string> lines;
    for (int r = 0; r < 16; ++r) {
        // The last row lies at 62 * 15 = 930, still inside the cell.
        const int y = 62 * r;
        // Odd rows are shifted by 250 units to stagger the strokes: even rows draw 125 to 250 and
        // 625 to 750, odd rows 375 to 500 and 875 to 1000.
        const int x = r % 2 == 0 ? 125 : 375;
        std::string l;
        piece(l, true, x, y);
        piece(l, false, x + 125, y);
        piece(l, true, x + 500, y);
        piece(l, false, x + 625, y);
        lines.push_back(l);
    }
    return lines;
}

}  // namespace

// Each group becomes one line. For dvertical, "400 0,400 1000;600 0,600 1000" gives "400 0 moveto
// 400 1000 lineto " and then "600 0 moveto 600 1000 lineto ". The empty path of .notdef gives no
// lines at all.
std::vector<std::string> ps_path_lines(const PsGlyph& g) {
    if (std::strcmp(g.paths, "shade") == 0) return shade_lines();
    std::vector<std::string> lines;
    const char* p = g.paths;
    while (*p) {
        std::string l;
        // Set anew for each group, so that a group starts with a moveto and is not joined to the
        // end of the one before.
        bool first = true;
        while (*p && *p != ';') {
            int x = 0, y = 0, used = 0;
            // The %n stores how many characters the two numbers took, which is the distance to the
            // separator: for "500 0,500 1000" it is 5, leaving p on the comma.
            std::sscanf(p, "%d %d%n", &x, &y, &used);
            p += used;
            piece(l, first, x, y);
            first = false;
            // Only a comma is stepped over here. A semicolon stays in place to end the inner loop
            // and is skipped after it.
            if (*p == ',') ++p;
        }
        if (*p == ';') ++p;
        lines.push_back(l);
    }
    return lines;
}

}  // namespace prt
