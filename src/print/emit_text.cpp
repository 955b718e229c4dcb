// The page as text: for each line, the printer switched from attribute to
// attribute with its control strings, overstrike where the printer has no
// switch of its own, the international mode, and the line-feed string.
#include "print/emit_text.h"

#include "print/device.h"
#include "print/prtcap.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace prt {

namespace {

// The strings that switch attribute bit b on and off.
constexpr int switch_on[15] = {
    ITALIC_ON, BOLD_ON, UNDER_ON, LQ_ON, PS_ON, SUBSCRIPT_ON, SUPERSCRIPT_ON, DBL_WIDE_ON,
    DBL_HIGH_ON, CONDENSED_ON, CPI5, CPI10, CPI12, CPI16, BOX_ON,
};
// Both tables are indexed by bit number and must keep the order of the PA_ flags. The four pitch
// bits have no off string of their own and go back to CPI10.
constexpr int switch_off[15] = {
    ITALIC_OFF, BOLD_OFF, UNDER_OFF, LQ_OFF, PS_OFF, SUBSCRIPT_OFF, SUPERSCRIPT_OFF, DBL_WIDE_OFF,
    DBL_HIGH_OFF, CONDENSED_OFF, CPI10, CPI10, CPI10, CPI10, BOX_OFF,
};

// A string the printer lacks is skipped, so callers need not test for it.
inline void send(int token) {
    const Capability& c = cap(token);
    if (c.defined) out_bytes(c.bytes.data(), c.bytes.size());
}

// Sends (through send) the strings that switch the printer from state to want.
template <class Send>
void switch_bits(uint16_t& state, uint16_t want, Send send) {
    if (state == want) return;
    const uint16_t diff = state ^ want;
    for (int b = 0; b < 15; ++b)
        if (diff & (1u << b)) send((want & (1u << b)) ? switch_on[b] : switch_off[b]);
    state = want;
}

void switch_to(uint16_t& state, uint16_t want) { switch_bits(state, want, prt::send); }

// The page's bytes put straight into the stream's pending bytes, in text
// mode as out_bytes and out_byte put them (each line feed as CR LF).
struct PageText {
    std::string& out;
    std::size_t size;
    explicit PageText(std::string& pending) : out(pending), size(pending.size()) {}
    ~PageText() { out.resize(size); }
    char* room(std::size_t n) {
        if (size + n > out.size()) out.resize(size + n + 8192);
        char* at = out.data() + size;
        size += n;
        return at;
    }
    void add(const char* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (data[i] == '\n') *room(1) = '\r';
            *room(1) = data[i];
        }
    }
    void send(int token) {
        const Capability& c = cap(token);
        if (c.defined) add(c.bytes.data(), c.bytes.size());
    }
    // Bytes already in text mode (made by add).
    void raw(const std::string& bytes) {
        if (!bytes.empty()) std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    }
    void switch_to(uint16_t& state, uint16_t want) {
        switch_bits(state, want, [this](int token) { send(token); });
    }
    // A run of cells: an empty cell as a blank.
    void cells(const uint8_t* chars, int n) {
        if (std::memchr(chars, '\n', std::size_t(n))) {
            for (int i = 0; i < n; ++i) {
                const char c = chars[i] ? char(chars[i]) : ' ';
                add(&c, 1);
            }
            return;
        }
        char* to = room(std::size_t(n));
        for (int i = 0; i < n; ++i) to[i] = chars[i] ? char(chars[i]) : ' ';
    }
};

// A printer without overstrike and character sets: every cell is its own
// byte (an empty one a blank), so each row goes out in runs of one
// attribute with the switches between them.
void emit_by_runs(const PageBuffer& page, bool refresh) {
    DeviceState& s = dev_state();
    if (s.failed) return;
    // Only the bits the printer has a string for are switched: cells that
    // differ in other bits belong to one run, and the state follows the
    // switched bits alone (what is sent is the same).
    uint16_t switched = 0;
    for (int b = 0; b < 15; ++b)
        if (has_cap(switch_on[b]) || has_cap(switch_off[b])) switched = uint16_t(switched | (1u << b));
    // The line feed as it goes out, made once for the page.
    std::string line_feed;
    {
        PageText lf(line_feed);
        lf.send(LF);
    }
    {
        PageText out(s.out);
        uint16_t state = 0;
        for (int row = 1; row <= page.lines; ++row) {
            const uint8_t* chars = page.chars.data() + std::size_t(row - 1) * page.cols;
            const uint16_t* attrs = page.attrs.data() + std::size_t(row - 1) * page.cols;
            const int len = page.used(row);
            for (int x = 0; x < len;) {
                const uint16_t a = uint16_t(attrs[x] & switched);
                int end = switched ? x + 1 : len;
                while (end < len && (attrs[end] & switched) == a) ++end;
                out.switch_to(state, a);
                out.cells(chars + x, end - x);
                x = end;
            }
            if (refresh) out.switch_to(state, 0);
            out.raw(line_feed);
        }
        if (!refresh) out.switch_to(state, 0);
    }
    out_gathered();
}

}  // namespace

void emit_text_page() {
    const PageBuffer& page = dev_state().page;
    // What the printer offers, looked up once per page.
    const bool has_bs = has_cap(BS);
    const bool under_strike = has_bs && !has_cap(UNDER_ON);
    const bool bold_strike = has_bs && !has_cap(BOLD_ON);
    const bool lq_strike = has_bs && !has_cap(LQ_ON);
    const bool iso = has_cap(INTL_ISO);
    const bool intl = has_cap(INTL_ON) && has_cap(INTL_OFF);
    const bool refresh = has_cap(ATTR_REFRESH);
    const std::string& bs = cap(BS).bytes;
    if (!under_strike && !bold_strike && !lq_strike && !iso && !intl) {
        emit_by_runs(page, refresh);
        return;
    }

    uint16_t state = PA_NONE;
    bool intl_on = false;
    for (int row = 1; row <= page.lines; ++row) {
        const uint8_t* chars = page.chars.data() + std::size_t(row - 1) * page.cols;
        const uint16_t* attrs = page.attrs.data() + std::size_t(row - 1) * page.cols;
        const int len = page.used(row);
        for (int x = 0; x < len; ++x) {
            const uint16_t a = attrs[x];
            const uint8_t ch = chars[x];
            switch_to(state, a);
            if ((a & PA_UNDER) && under_strike) {
                out_byte('_');
                out_str(bs);
            }
            if ((a & PA_BOLD) && bold_strike && ch) {
                out_byte(char(ch));
                out_str(bs);
            }
            if ((a & PA_LQ) && lq_strike && ch) {
                out_byte(char(ch));
                out_str(bs);
            }
            if (ch == 0) {
                out_byte(' ');
            } else if (iso) {
                send_national(ch);
            } else {
                if (intl) {
                    const bool high = (ch >= 0x80 && ch <= 0xAF) || (ch >= 0xE0 && ch <= 0xFE);
                    if (high && !intl_on) {
                        send(INTL_ON);
                        intl_on = true;
                    } else if (!high && intl_on) {
                        send(INTL_OFF);
                        intl_on = false;
                    }
                }
                out_byte(char(ch));
            }
        }
        if (refresh) switch_to(state, PA_NONE);
        send(LF);
    }
    if (!refresh) switch_to(state, PA_NONE);
}

}  // namespace prt
