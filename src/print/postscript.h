// PostScript output for printers whose definition has POSTSCRIPT: the
// prolog (underlining and scaling procedures and the LineChars and
// LineChars-Bold fonts, which draw the PC line-drawing and block
// characters), and one page description per page of the page buffer.
// Every line goes through the text-mode stream followed by CR LF.
#pragma once

namespace prt {

// Written by open_dev right after the page buffer is allocated.
void ps_prolog();
// Writes the page buffer as one page; the buffer is left unchanged.
void ps_page();

}  // namespace prt
