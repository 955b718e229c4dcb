// The capability token names, their lookup, the capability state and the
// built-in defaults.
#include "print/prtcap.h"

#include <cstring>

namespace prt {

// A name's position is its token number, so a change to the Token enum needs the same change at
// the same place here. The array size comes from TOKEN_COUNT: a name left out still compiles, but
// shifts the later ones and leaves a null pointer at the end, which token_number would then
// compare with.
const char* const token_names[TOKEN_COUNT] = {
    "NUM_LINES", "NUM_COLS",
    "BS", "HT", "FF", "CR", "SP", "LF",
    "ITALIC_ON", "ITALIC_OFF", "BOLD_ON", "BOLD_OFF", "UNDER_ON", "UNDER_OFF", "LQ_ON", "LQ_OFF",
    "PS_ON", "PS_OFF", "SUBSCRIPT_ON", "SUBSCRIPT_OFF", "SUPERSCRIPT_ON", "SUPERSCRIPT_OFF",
    "DBL_WIDE_ON", "DBL_WIDE_OFF", "DBL_HIGH_ON", "DBL_HIGH_OFF", "CONDENSED_ON", "CONDENSED_OFF",
    "BOX_ON", "BOX_OFF",
    "SOLID_BLOCK", "SHADE_BLOCK", "BOT_BLOCK", "TOP_BLOCK",
    "BOX1_VERT", "BOX1_HORIZ", "BOX1_TOP_LFT", "BOX1_TOP_RT", "BOX1_BOT_LFT", "BOX1_BOT_RT",
    "BOX1_TOP_TEE", "BOX1_BOT_TEE", "BOX1_LFT_TEE", "BOX1_RT_TEE", "BOX1_CROSS",
    "BOX2_VERT", "BOX2_HORIZ", "BOX2_TOP_LFT", "BOX2_TOP_RT", "BOX2_BOT_LFT", "BOX2_BOT_RT",
    "BOX2_TOP_TEE", "BOX2_BOT_TEE", "BOX2_LFT_TEE", "BOX2_RT_TEE", "BOX2_CROSS",
    "BOX3_VERT", "BOX3_HORIZ", "BOX3_TOP_LFT", "BOX3_TOP_RT", "BOX3_BOT_LFT", "BOX3_BOT_RT",
    "BOX3_TOP_TEE", "BOX3_BOT_TEE", "BOX3_LFT_TEE", "BOX3_RT_TEE", "BOX3_CROSS",
    "BOX4_VERT", "BOX4_HORIZ", "BOX4_TOP_LFT", "BOX4_TOP_RT", "BOX4_BOT_LFT", "BOX4_BOT_RT",
    "BOX4_TOP_TEE", "BOX4_BOT_TEE", "BOX4_LFT_TEE", "BOX4_RT_TEE", "BOX4_CROSS",
    "LPI1", "LPI2", "LPI3", "LPI4", "LPI6", "LPI8", "LPI12",
    "CPI5", "CPI10", "CPI12", "CPI16",
    "POSTSCRIPT", "ATTR_REFRESH",
    "INTL_ON", "INTL_OFF", "INTL_ISO",
    "ISO_USA", "ISO_FRANCE", "ISO_GERMANY", "ISO_UK", "ISO_DENMARK", "ISO_SWEDEN", "ISO_ITALY",
    "ISO_SPAIN", "ISO_JAPAN", "ISO_NORWAY",
    "INTL_PS",
};

int token_number(const std::string& word) {
    for (int k = 0; k < TOKEN_COUNT; ++k)
        if (word == token_names[k]) return k;
    return -1;
}

namespace {

// Any earlier bytes are replaced, so the capability ends up exactly one byte long, even for a byte
// of value 0.
void set_one(PrtcapState& s, int token, char byte) {
    s.caps[token].defined = true;
    s.caps[token].bytes.assign(1, byte);
}

void defaults(PrtcapState& s) {
    // Every capability is cleared first, so nothing of a previously loaded printer survives into
    // the next one.
    for (Capability& c : s.caps) c = Capability{};
    set_one(s, NUM_LINES, char(66));
    set_one(s, NUM_COLS, char(80));
    set_one(s, CR, '\r');
    set_one(s, LF, '\n');
}

// The state as the program starts: no list read, the built-in defaults.
PrtcapState fresh() {
    PrtcapState s;
    defaults(s);
    return s;
}

}  // namespace

// The one shared state is built on the first call and lives until the program ends. Callers get a
// reference, so their changes are seen by everyone.
PrtcapState& prtcap_state() {
    static PrtcapState s = fresh();
    return s;
}

// Just the capabilities change here; the printer list, the file path and the warning count stay,
// unlike in prtcap_reset.
void set_default_caps() { defaults(prtcap_state()); }

void prtcap_reset() { prtcap_state() = fresh(); }

int cap_num(int token) {
    const Capability& c = prtcap_state().caps[token];
    if (!c.defined || c.bytes.empty()) return 0;
    // Going through unsigned char keeps values above 127 positive where char is signed: a stored
    // 132 reads back as 132, not -124.
    return static_cast<unsigned char>(c.bytes[0]);
}

}  // namespace prt
