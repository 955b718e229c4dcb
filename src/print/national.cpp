// The national character sets of printers with INTL_ISO: for PC characters
// (code page 437), the sets in which each exists and the byte that stands
// for it there; and the sending of a character through them.
#include "print/emit_text.h"

#include "print/device.h"
#include "print/prtcap.h"

namespace prt {

namespace {

enum Set : uint8_t { USA, FRANCE, GERMANY, UK, DENMARK, SWEDEN, ITALY, SPAIN, JAPAN, NORWAY };

struct NationalChar {
    uint8_t pc;
    uint8_t set;
    uint8_t byte;
};

// Entries for one character follow each other.
constexpr NationalChar national_table[] = {
    {0x15, FRANCE, 0x5D}, {0x23, USA, 0x23}, {0x24, USA, 0x24}, {0x40, USA, 0x40},
    {0x5B, USA, 0x5B}, {0x5C, USA, 0x5C}, {0x5D, USA, 0x5D}, {0x5E, USA, 0x5E},
    {0x60, USA, 0x60}, {0x7B, USA, 0x7B}, {0x7C, USA, 0x7C}, {0x7D, USA, 0x7D},
    {0x7E, USA, 0x7E}, {0x80, USA, 0x43},
    {0x81, GERMANY, 0x7D}, {0x81, SWEDEN, 0x7E}, {0x81, NORWAY, 0x7E},
    {0x82, FRANCE, 0x7B}, {0x82, SWEDEN, 0x60}, {0x82, ITALY, 0x5D}, {0x82, NORWAY, 0x60},
    {0x83, USA, 0x61},
    {0x84, GERMANY, 0x7B}, {0x84, SWEDEN, 0x7B},
    {0x85, FRANCE, 0x40}, {0x85, ITALY, 0x7B},
    {0x86, DENMARK, 0x7D}, {0x86, SWEDEN, 0x7D}, {0x86, NORWAY, 0x7D},
    {0x87, FRANCE, 0x5C}, {0x88, USA, 0x65}, {0x89, USA, 0x65},
    {0x8A, FRANCE, 0x7D}, {0x8A, ITALY, 0x7D},
    {0x8B, USA, 0x69}, {0x8C, USA, 0x69}, {0x8D, ITALY, 0x7E},
    {0x8E, GERMANY, 0x5B}, {0x8E, SWEDEN, 0x5B},
    {0x8F, DENMARK, 0x5D}, {0x8F, SWEDEN, 0x5D}, {0x8F, NORWAY, 0x5D},
    {0x90, SWEDEN, 0x40}, {0x90, NORWAY, 0x40},
    {0x91, DENMARK, 0x7B}, {0x91, NORWAY, 0x7B},
    {0x92, DENMARK, 0x5B}, {0x92, NORWAY, 0x5B},
    {0x93, USA, 0x6F},
    {0x94, GERMANY, 0x7C}, {0x94, SWEDEN, 0x7C},
    {0x95, ITALY, 0x7C}, {0x96, USA, 0x75},
    {0x97, FRANCE, 0x7C}, {0x97, ITALY, 0x60},
    {0x98, USA, 0x79},
    {0x99, GERMANY, 0x5C}, {0x99, SWEDEN, 0x5C},
    {0x9A, GERMANY, 0x5D}, {0x9A, SWEDEN, 0x5E}, {0x9A, NORWAY, 0x5E},
    {0x9B, DENMARK, 0x7C}, {0x9B, NORWAY, 0x7C},
    {0x9C, UK, 0x23},
    {0x9D, DENMARK, 0x5C}, {0x9D, JAPAN, 0x5C}, {0x9D, NORWAY, 0x5C},
    {0x9E, SPAIN, 0x23}, {0x9F, USA, 0x66}, {0xA0, USA, 0x61}, {0xA1, USA, 0x69},
    {0xA2, USA, 0x6F}, {0xA3, USA, 0x75},
    {0xA4, SWEDEN, 0x24}, {0xA4, SPAIN, 0x7C}, {0xA4, NORWAY, 0x24},
    {0xA5, SPAIN, 0x5C}, {0xA6, USA, 0x61}, {0xA7, USA, 0x6F}, {0xA8, SPAIN, 0x5D},
    {0xAD, SPAIN, 0x5B}, {0xE1, GERMANY, 0x7E},
    {0xF8, FRANCE, 0x5B}, {0xF8, ITALY, 0x5B},
};
constexpr int table_size = int(sizeof national_table / sizeof national_table[0]);
static_assert(table_size == 84, "84 entries");

// The first entry of each character (-1 for none), built once.
struct FirstEntry {
    int16_t first[256];
    constexpr FirstEntry() : first() {
        for (int c = 0; c < 256; ++c) first[c] = -1;
        for (int i = table_size - 1; i >= 0; --i) first[national_table[i].pc] = int16_t(i);
    }
};

}  // namespace

void send_national(uint8_t ch) {
    static const FirstEntry index;
    DeviceState& s = dev_state();
    const int preferred = cap_num(INTL_ISO);
    uint8_t result = ch;
    int wanted = s.national < 0 ? preferred : s.national;
    for (int i = index.first[ch]; i >= 0 && i < table_size && national_table[i].pc == ch; ++i) {
        result = national_table[i].byte;
        wanted = national_table[i].set;
        if (wanted == preferred) break;
    }
    if (wanted != s.national) {
        // A preferred set beyond the ten known ones has no string to send.
        if (wanted >= 0 && wanted <= 9) {
            const Capability& c = cap(ISO_USA + wanted);
            if (c.defined) out_bytes(c.bytes.data(), c.bytes.size());
        }
        s.national = wanted;
    }
    out_byte(char(result));
}

}  // namespace prt
