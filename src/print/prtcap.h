// The printer capability file "prtcap": its tokens, the capability set of the
// current printer, the list of printer names it offers, and the loading of
// one printer's entry.
//
// The file holds entries of the form
//     BEGIN(name)
//         TOKEN   value     # comment
//     END
// with control-string values written with the escapes \E \S \b \f \n \r \t,
// backslash and one to three octal digits, and backslash before any other
// character for that character.
#pragma once

#include <string>
#include <vector>

namespace prt {

// The capability tokens, numbered as their index in the capability set.
enum Token : int {
    NUM_LINES, NUM_COLS,
    BS, HT, FF, CR, SP, LF,
    ITALIC_ON, ITALIC_OFF, BOLD_ON, BOLD_OFF, UNDER_ON, UNDER_OFF, LQ_ON, LQ_OFF,
    PS_ON, PS_OFF, SUBSCRIPT_ON, SUBSCRIPT_OFF, SUPERSCRIPT_ON, SUPERSCRIPT_OFF,
    DBL_WIDE_ON, DBL_WIDE_OFF, DBL_HIGH_ON, DBL_HIGH_OFF, CONDENSED_ON, CONDENSED_OFF,
    BOX_ON, BOX_OFF,
    SOLID_BLOCK, SHADE_BLOCK, BOT_BLOCK, TOP_BLOCK,
    BOX1_VERT, BOX1_HORIZ, BOX1_TOP_LFT, BOX1_TOP_RT, BOX1_BOT_LFT, BOX1_BOT_RT,
    BOX1_TOP_TEE, BOX1_BOT_TEE, BOX1_LFT_TEE, BOX1_RT_TEE, BOX1_CROSS,
    BOX2_VERT, BOX2_HORIZ, BOX2_TOP_LFT, BOX2_TOP_RT, BOX2_BOT_LFT, BOX2_BOT_RT,
    BOX2_TOP_TEE, BOX2_BOT_TEE, BOX2_LFT_TEE, BOX2_RT_TEE, BOX2_CROSS,
    BOX3_VERT, BOX3_HORIZ, BOX3_TOP_LFT, BOX3_TOP_RT, BOX3_BOT_LFT, BOX3_BOT_RT,
    BOX3_TOP_TEE, BOX3_BOT_TEE, BOX3_LFT_TEE, BOX3_RT_TEE, BOX3_CROSS,
    BOX4_VERT, BOX4_HORIZ, BOX4_TOP_LFT, BOX4_TOP_RT, BOX4_BOT_LFT, BOX4_BOT_RT,
    BOX4_TOP_TEE, BOX4_BOT_TEE, BOX4_LFT_TEE, BOX4_RT_TEE, BOX4_CROSS,
    LPI1, LPI2, LPI3, LPI4, LPI6, LPI8, LPI12,
    CPI5, CPI10, CPI12, CPI16,
    POSTSCRIPT, ATTR_REFRESH,
    INTL_ON, INTL_OFF, INTL_ISO,
    ISO_USA, ISO_FRANCE, ISO_GERMANY, ISO_UK, ISO_DENMARK, ISO_SWEDEN, ISO_ITALY,
    ISO_SPAIN, ISO_JAPAN, ISO_NORWAY,
    INTL_PS,
    TOKEN_COUNT   // 105
};

// The token names, in token order; token_number gives -1 for a word that
// is none of them (names match exactly, case included).
extern const char* const token_names[TOKEN_COUNT];
int token_number(const std::string& word);

// At most this many bytes are kept of a control string, and this many
// characters of a line of the file; the rest of a longer line is ignored.
constexpr std::size_t MAX_CAP_BYTES = 128;
constexpr std::size_t MAX_LINE = 255;
// At most this many printer names are listed.
constexpr std::size_t MAX_PRINTERS = 64;

// One capability: undefined, or its bytes (a control string may hold bytes
// of value 0; a number or a flag is one byte).
struct Capability {
    bool defined = false;
    std::string bytes;
};

struct PrtcapState {
    Capability caps[TOKEN_COUNT];
    std::vector<std::string> printers;   // names in file order
    bool listed = false;                 // the printer list has been read
    std::string file;                    // the file found, for tests and messages
    bool binary = false;                 // the file found holds NUL bytes: not a text file
    int warnings = 0;                    // warnings written so far
};
PrtcapState& prtcap_state();
// Back to the start-up state: no list read, the built-in defaults.
void prtcap_reset();

// The capability file the programs use: found along PATH, beside the
// executable, in the installed share directory, then in the current
// directory; "" when there is none.
std::string find_prtcap();

// Reads the printer list once: -1 when there is no file (the list stays
// empty), 0 otherwise; 0 at once when names were already read.
int read_prtlist();
// Loads printer `name`: the built-in defaults (NUM_LINES 66, NUM_COLS 80,
// CR 13, LF 10), then, for a non-empty name, the tokens of its entry.
// Warnings go to standard error; a missing entry or file ends the program
// with "Unable to get member NAME from prtcap", an entry cut off by the end
// of the file with "Unexpected EOF" and a line naming the file, its last
// line and the line of the entry's BEGIN.
void load_printer(const std::string& name);
// The same from the text of a capability file instead of the file found
// (used by load_printer; tests and the fuzz target call it directly).
// Returns 0 when the entry was loaded, -1 when it is missing (caller's
// fatal), -2 when the file ended inside the entry. begin_line and
// last_line, when given, receive the line number of the entry's BEGIN and
// of the last line read (from 1).
int load_printer_text(const std::string& text, const std::string& name, int* begin_line = nullptr,
                      int* last_line = nullptr);
// The printer names of a capability file's text.
std::vector<std::string> list_printers_text(const std::string& text);

// Setting the built-in defaults alone (what load_printer("") does).
void set_default_caps();

// The capability set of the current printer.
inline const Capability& cap(int token) { return prtcap_state().caps[token]; }
inline bool has_cap(int token) { return prtcap_state().caps[token].defined; }
// A number capability's value (0 when undefined).
int cap_num(int token);
// Page size of the current printer; an entry that leaves NUM_LINES or
// NUM_COLS undefined (the token without a value) keeps 66 by 80.
inline int page_lines() { return has_cap(NUM_LINES) ? cap_num(NUM_LINES) : 66; }
inline int page_cols() { return has_cap(NUM_COLS) ? cap_num(NUM_COLS) : 80; }

// Converts a written control-string value into its bytes (at most
// MAX_CAP_BYTES). A backslash at the very end stands for itself; an octal
// escape above 255 keeps its low eight bits.
std::string convert_escapes(const std::string& value);

}  // namespace prt
