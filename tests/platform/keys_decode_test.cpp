// Terminal input bytes into BIOS key pairs and mouse reports.
#include "platform/keys_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Raw terminal bytes go through a KeyDecoder and come out as events, which pairs() turns into one
// short text to compare. The two table tests use decode(), which makes a fresh decoder for each
// input, so no half-read sequence or held mouse button passes from one case to the next. The other
// tests keep one decoder over several calls, because they check what stays in it: the pending
// bytes and the count of refused characters. decode_timeout must come after the bytes, since it
// settles an Esc that may still begin a longer sequence.
std::vector<InputEvent> decode(const std::string& bytes, bool then_timeout = true) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    decode_keys(d, bytes.data(), bytes.size(), out);
    if (then_timeout) decode_timeout(d, out);
    return out;
}

// The pairs as "ch:scan" texts, for readable failures.
std::string pairs(const std::vector<InputEvent>& events) {
    std::string s;
    char buf[32];
    for (const InputEvent& e : events) {
        // The character comes first, then the scan code, both as two hex digits: Enter is "0D:1C",
        // and a key without a character, such as F1, is "00:3B".
        if (e.kind == InputKind::Key) std::snprintf(buf, sizeof buf, "%02X:%02X ", e.key.ch, e.key.scan);
        else if (e.kind == InputKind::Mouse)
            std::snprintf(buf, sizeof buf, "M%d,%d,%d ", e.mouse.col, e.mouse.row, e.mouse.buttons);
        else std::snprintf(buf, sizeof buf, "R ");
        s += buf;
    }
    // Each event leaves a space behind it, and the last one must go to match the tables. With no
    // events the text is empty, and pop_back on an empty string is undefined.
    if (!s.empty()) s.pop_back();
    return s;
}

struct Case {
    const char* what;
    // A literal given here ends at its first zero byte; input holding one would need an explicit
    // length.
    std::string bytes;
    const char* expect;
};

}  // namespace

TEST(KeysDecode, KeySequencesGiveTheirBiosPairs) {
    // In the modified sequences the number after the semicolon is one more than the modifier bits:
    // 2 is Shift, 3 Alt, 5 Ctrl. The F1 scan codes for Shift, Ctrl and Alt lie ten apart: 54, 5E,
    // 68. "\x1b" "1" is split because a hex escape takes in every hex digit that follows it.
    const Case cases[] = {
        {"Enter", "\r", "0D:1C"},
        {"Ctrl-J", "\n", "0A:24"},
        {"Esc alone", "\x1b", "1B:01"},
        {"Backspace (DEL byte)", "\x7f", "08:0E"},
        {"Ctrl-H", "\x08", "08:0E"},
        {"Tab", "\t", "09:0F"},
        {"Shift-Tab", "\x1b[Z", "00:0F"},
        {"Ctrl-A", "\x01", "01:1E"},
        {"Ctrl-Z", "\x1a", "1A:2C"},
        {"Ctrl-C", "\x03", "03:2E"},
        {"letter", "a", "61:1E"},
        {"digit", "7", "37:08"},
        {"F1 (SS3)", "\x1bOP", "00:3B"},
        {"F4 (SS3)", "\x1bOS", "00:3E"},
        {"F1 (rxvt)", "\x1b[11~", "00:3B"},
        {"F1 (Linux console)", "\x1b[[A", "00:3B"},
        {"F5", "\x1b[15~", "00:3F"},
        {"F6", "\x1b[17~", "00:40"},
        {"F10", "\x1b[21~", "00:44"},
        {"Shift-F1", "\x1b[1;2P", "00:54"},
        {"Shift-F10", "\x1b[21;2~", "00:5D"},
        {"Shift-F3 (rxvt)", "\x1b[25~", "00:56"},
        {"Ctrl-F1", "\x1b[1;5P", "00:5E"},
        {"Ctrl-F10", "\x1b[21;5~", "00:67"},
        {"Alt-F1", "\x1b[1;3P", "00:68"},
        {"Alt-F10", "\x1b[21;3~", "00:71"},
        {"F11 has no key value", "\x1b[23~", "00:85"},
        {"Up", "\x1b[A", "00:48"},
        {"Down (application mode)", "\x1bOB", "00:50"},
        {"Left", "\x1b[D", "00:4B"},
        {"Right", "\x1b[C", "00:4D"},
        {"Home", "\x1b[H", "00:47"},
        {"Home (rxvt)", "\x1b[7~", "00:47"},
        {"End", "\x1b[F", "00:4F"},
        {"End (vt)", "\x1b[4~", "00:4F"},
        {"Ins", "\x1b[2~", "00:52"},
        {"Del", "\x1b[3~", "00:53"},
        {"PgUp", "\x1b[5~", "00:49"},
        {"PgDn", "\x1b[6~", "00:51"},
        {"Ctrl-Left", "\x1b[1;5D", "00:73"},
        {"Ctrl-Right", "\x1b[1;5C", "00:74"},
        {"Ctrl-Home", "\x1b[1;5H", "00:77"},
        {"Ctrl-End", "\x1b[1;5F", "00:75"},
        {"Ctrl-PgUp", "\x1b[5;5~", "00:84"},
        {"Ctrl-PgDn", "\x1b[6;5~", "00:76"},
        {"Ctrl-Home (rxvt)", "\x1b[7^", "00:77"},
        {"Shift-Up is Up", "\x1b[1;2A", "00:48"},
        {"Alt-x", "\x1bx", "00:2D"},
        {"Alt-X", "\x1bX", "00:2D"},
        {"Alt-1", "\x1b" "1", "00:78"},
        {"Alt-0", "\x1b" "0", "00:81"},
        {"Alt-minus", "\x1b-", "00:82"},
        {"Alt-equals", "\x1b=", "00:83"},
        {"Alt-O at the end of the input", "\x1bO", "00:18"},
        {"Esc then a character with no Alt key", "\x1b;", "1B:01 3B:27"},
        {"Esc Esc", "\x1b\x1b", "1B:01 1B:01"},
        {"UTF-8 e-acute", "\xc3\xa9", "82:00"},
        {"UTF-8 box line", "\xe2\x94\x80", "C4:00"},
        {"several keys", "ab\x1b[A\r", "61:1E 62:30 00:48 0D:1C"},
        {"unknown sequence is dropped", "\x1b[99x" "a", "61:1E"},
    };
    for (const Case& c : cases) EXPECT_EQ(pairs(decode(c.bytes)), c.expect) << c.what;
}

TEST(KeysDecode, CharactersWithoutCodeAreRefusedAndCounted) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    // The literal is split before b, which would otherwise be read as part of the last hex escape.
    const std::string bytes = "a\xe4\xb8\xad" "b";   // a, a CJK character, b
    decode_keys(d, bytes.data(), bytes.size(), out);
    EXPECT_EQ(pairs(out), "61:1E 62:30");
    // The count goes by character, not by byte: three bytes are refused as one.
    EXPECT_EQ(d.refused, 1);
}

TEST(KeysDecode, AnIncompleteSequenceWaitsForTheRest) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    decode_keys(d, "\x1b", 1, out);
    EXPECT_TRUE(out.empty());
    decode_keys(d, "[", 1, out);
    EXPECT_TRUE(out.empty());
    // Parameters alone do not end the sequence. Only the H makes ESC [ 1;5 H complete, which is
    // Ctrl-Home.
    decode_keys(d, "1;5", 3, out);
    EXPECT_TRUE(out.empty());
    decode_keys(d, "H", 1, out);
    EXPECT_EQ(pairs(out), "00:77");
    EXPECT_TRUE(d.pending.empty());

    // A UTF-8 character split between two reads.
    out.clear();
    // C3 announces one more byte, so it has to be held; together with A9 it makes e-acute, 82 in
    // the BIOS character set.
    decode_keys(d, "\xc3", 1, out);
    EXPECT_TRUE(out.empty());
    decode_keys(d, "\xa9", 1, out);
    EXPECT_EQ(pairs(out), "82:00");
}

TEST(KeysDecode, ALoneEscIsTakenOnlyWhenTheDelayEnds) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    decode_keys(d, "\x1b", 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(d.pending.empty());
    // The call itself stands for the end of the delay, so the test needs no clock.
    decode_timeout(d, out);
    EXPECT_EQ(pairs(out), "1B:01");
    EXPECT_TRUE(d.pending.empty());
}

TEST(KeysDecode, SgrMouseReportsTrackTheButtons) {
    // The third number expected is a mask of the buttons held: 1 left, 2 right, 4 middle. The
    // report numbers them otherwise, so button 1 gives 4. Adding 32 marks a move, and a final m a
    // release. The older form adds 32 to each value, so byte 39 is column 7, and its button 3
    // means release.
    const Case cases[] = {
        {"left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", "M10,5,1 M10,5,0"},
        {"right press and release", "\x1b[<2;3;4M\x1b[<2;3;4m", "M3,4,2 M3,4,0"},
        {"middle press", "\x1b[<1;1;1M", "M1,1,4"},
        {"drag with the left button", "\x1b[<0;5;5M\x1b[<32;6;5M\x1b[<0;6;5m", "M5,5,1 M6,5,1 M6,5,0"},
        {"the wheel pages: up PgUp, down PgDn", "\x1b[<64;5;5M\x1b[<65;5;5M", "00:49 00:51"},
        {"a wheel release or a sideways wheel gives nothing", "\x1b[<64;5;5m\x1b[<66;5;5M", ""},
        {"wide coordinates", "\x1b[<0;300;120M", "M300,120,1"},
        {"older byte form", std::string("\x1b[M") + char(32 + 0) + char(32 + 7) + char(32 + 3) +
                                "\x1b[M" + char(32 + 3) + char(32 + 7) + char(32 + 3),
         "M7,3,1 M7,3,0"},
    };
    for (const Case& c : cases) EXPECT_EQ(pairs(decode(c.bytes)), c.expect) << c.what;
}
