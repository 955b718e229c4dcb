// The PostScript prolog: procedures for underlining and scaling, and the
// Type 3 fonts LineChars and LineChars-Bold drawn on a 1000 by 1000 cell
// narrowed to the width of a Courier character.
#include "print/postscript.h"

#include "print/device.h"
#include "print/ps_glyphs.h"

#include <cstdio>
#include <string>

namespace prt {

namespace {

// One line of the prolog: `depth` tabs, the text, CR LF.
void line(int depth, const std::string& text) {
    std::string l(std::size_t(depth), '\t');
    l += text;
    l += "\r\n";
    out_str(l);
}

void lines(int depth, std::initializer_list<const char*> texts) {
    // Empty entries drop the depth, so blank lines go out without trailing tabs.
    for (const char* t : texts) line(*t ? depth : 0, t);
}

void head() {
    line(0, "%!PS-Adobe");
    line(0, "");
    line(0, "/undershow {      % show with underline");
    // Takes the point size and the string from the stack; the roll leaves string, width, size, so
    // uline consumes the last two and show finds the string.
    lines(1, {"dup stringwidth pop", "3 -1 roll", "uline", "show", "} def"});
    line(0, "");
    line(0, "/uline {      % do the underlining");
    // Font units become points: a position of -100 at size 12 moves by -100 * 12 / 1000 = -1.2.
    // The grestore brings back the starting point for show. The current font needs a FontInfo with
    // both underline entries.
    lines(1, {"/ps exch def", "gsave", "currentfont /FontInfo get dup",
              "/UnderlinePosition get ps mul 1000 div 0 exch rmoveto exch 0 rlineto",
              "/UnderlineThickness get ps mul 1000 div setlinewidth stroke", "grestore", "} def"});
    struct Scale {
        const char* head;
        const char* body;
    };
    static const Scale scales[] = {
        {"/dbl-height {      % double the y-scale", "1 2 scale"},
        {"/half-height {      % half the y-scale", "1 .5 scale"},
        {"/dbl-width {      % double the x-scale", "2 1 scale"},
        {"/half-width {      % half the x-scale", ".5 1 scale"},
        {"/condense {      % 2/3 the x-scale", "2 3 div 1 scale"},
        {"/expand {      % 3/2 the x-scale", "1.5 1 scale"},
    };
    // Each table head opens a procedure that this loop closes, so an entry must not bring its own
    // "} def".
    for (const Scale& s : scales) {
        line(0, "");
        line(0, s.head);
        line(1, s.body);
        line(1, "} def");
    }
    line(0, "");
}

void font() {
    line(0, "% Define the PC line drawing character set (LineChars),");
    line(0, "% and the bold equivalent (LineChars-Bold).");
    line(0, "% ");
    line(0, "% The characters are drawn on a 1000 by 1000 square then the x is");
    line(0, "% scaled by .0006 to make it line up with the courier character set.");
    line(0, "");
    // The dup leaves a second reference to the dictionary on the stack, which definefont takes
    // after the matching end.
    line(0, "10 dict dup begin");
    line(0, "");
    line(0, "/FontType 3 def");
    // The advance of 1000 units becomes 0.6 of the point size, 6 points at size 10.
    line(0, "/FontMatrix [.0006 0 0 .001 0 0] def");
    line(0, "/FontBBox [0 0 1000 1000] def");
    line(0, "/Encoding 256 array def");
    // Every code gets a name first, so codes absent from ps_encoding still find one in BuildChar.
    line(0, "0 1 255 { Encoding exch /.notdef put } for");
    char buf[64];
    for (const PsEncoding& e : ps_encoding) {
        std::snprintf(buf, sizeof buf, "Encoding 16#%02x /%s put", e.code, e.glyph);
        line(0, buf);
    }
    line(0, "");
    line(0, "/CharProcs 45 dict def");
    line(0, "CharProcs begin           % The functions for each character");
    for (const PsGlyph& g : ps_glyphs) {
        line(0, std::string("/") + g.name + " {");
        // A glyph without paths becomes an empty procedure: it still advances the full width but
        // draws nothing.
        if (g.paths[0]) {
            line(1, "newpath");
            for (const std::string& p : ps_path_lines(g)) line(1, p);
            if (g.filled) {
                line(1, "closepath");
                line(1, "fill");
            } else {
                line(1, "stroke");
            }
        }
        line(1, "} def");
    }
    line(0, "end");
    line(0, "");
    line(0, "/BuildChar {");
    // Called with font and code on the stack. Width and bounding box must be declared before any
    // drawing; then the code is turned into a name, the name into a procedure, and the font
    // dictionary is closed before that runs.
    lines(1, {"40 setlinewidth", "1000 0", "0 0 1000 1000", "setcachedevice", "exch", "begin"});
    lines(2, {"Encoding exch get", "CharProcs exch get"});
    lines(1, {"end", "exec", "} def"});
    line(0, "");
    line(0, "end");
    line(0, "");
    line(0, "/LineChars exch definefont pop");
    line(0, "");
}

void bold_font() {
    line(0, "% Now copy the LineChars font and modify the line width for -Bold");
    line(0, "/makelinecharsbolddict 7 dict def");
    line(0, "/MakeLineChars-BoldFont {");
    lines(1, {"makelinecharsbolddict begin", "", "/linecharsdict /LineChars findfont def", "",
              "/numentries linecharsdict maxlength def", "", "/linecharsbolddict numentries dict def", "",
              "linecharsdict", "{ exch dup /FID ne"});
    // Copies every entry except FID, which definefont adds itself and which must not be carried
    // into a new font. The copy is shallow, so both fonts share one CharProcs.
    lines(2, {"{ exch linecharsbolddict 3 1 roll put }", "{ pop pop }", "ifelse"});
    lines(1, {"} forall", "", "linecharsbolddict begin", "/BuildChar {"});
    // Replaces the copied BuildChar. Only the stroke width differs, 80 instead of 40, so filled
    // glyphs look the same in both fonts.
    lines(2, {"80 setlinewidth", "1000 0", "0 0 1000 1000", "setcachedevice", "exch", "begin"});
    lines(3, {"Encoding exch get", "CharProcs exch get"});
    lines(2, {"end", "exec", "} def"});
    lines(1, {"end", "", "/LineChars-Bold linecharsbolddict definefont pop", "end", "} def"});
    line(0, "");
    line(0, "MakeLineChars-BoldFont");
    line(0, "");
    line(0, "% End of Prolog");
    line(0, "");
    line(0, "");
}

}  // namespace

// The order matters: the bold font is made by a findfont of LineChars, which font() must have
// defined by then.
void ps_prolog() {
    head();
    font();
    bold_font();
}

}  // namespace prt
