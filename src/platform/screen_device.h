// The devices under the screen layer: a screen that shows rows of character
// cells with PC text attributes, and an input source that delivers BIOS key
// pairs, mouse reports and size changes in arrival order. The window manager
// and the drawing operations reach the terminal only through these tables;
// tests put the in-memory devices in their place.
#pragma once

#include <string>

#include <cstdint>
#include <vector>

namespace plat {

// One physical cell: a character byte and a PC text attribute (foreground
// in bits 0..3, background in bits 4..6, blink in bit 7). The byte is a code
// page 437 glyph (frames, symbols), or with text set a byte of text in the
// screen's code page (platform/screen_codepage.h).
struct PhysCell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool text = false;
};

// Cursor kinds a device can show.
enum CursorKind { CURSOR_HIDDEN = 0, CURSOR_NORMAL = 1, CURSOR_BLOCK = 2 };

struct ScreenDevice {
    const char* name;
    bool (*open)();            // full-screen mode on; false when there is no terminal to draw on
    void (*close)();           // full-screen mode off, terminal as it was; may be opened again
    int (*lines)();            // physical size, now (it follows size changes)
    int (*columns)();
    bool (*colour)();          // colours can be shown
    // Cells of one row from a column (0-based); cells beyond the physical
    // screen are dropped.
    void (*put)(int row, int col, const PhysCell* cells, int count);
    void (*cursor_at)(int row, int col);   // 0-based; shown at the next flush
    void (*cursor_kind)(CursorKind kind);
    void (*clear)();           // every cell a blank of attribute 07h
    void (*touch)();           // what the terminal shows is unknown: the next flush redraws all
    void (*flush)();           // one terminal update; comes back to full-screen after leave
    void (*leave)();           // plain output follows: terminal restored until the next flush
    // Reads back cells of one row (0-based), as the last put left them;
    // cells beyond the physical screen read as blanks of attribute 07h.
    void (*get)(int row, int col, PhysCell* cells, int count);
    // The columns (0-based, any order) where the screen's rows mostly change,
    // such as where the fields of a table start; the device may reach them
    // in fewer bytes (as the terminal's tab stops). None: count 0.
    void (*column_stops)(const int* cols, int count);
};

// The BIOS keyboard pair: character and scan code (0, scan for extended keys).
struct BiosKey {
    uint8_t ch = 0;
    uint8_t scan = 0;
};

// A mouse report: pointer cell (1-based) and the buttons down after the event
// (bit 0 left, bit 1 right, bit 2 middle).
struct MouseReport {
    int col = 1;
    int row = 1;
    int buttons = 0;
};

enum class InputKind : uint8_t { Key, Mouse, Resize };

struct InputEvent {
    InputKind kind = InputKind::Key;
    BiosKey key;
    MouseReport mouse;
};

struct InputDevice {
    const char* name;
    // Appends what has arrived to out. When nothing has, waits up to
    // timeout_ms for input (-1: until something arrives). Never spins.
    void (*collect)(std::vector<InputEvent>& out, int timeout_ms);
    // Turns mouse reporting on or off; true when mouse events will come.
    bool (*mouse_report)(bool on);
};

// The devices in use; the terminal devices until others are chosen.
ScreenDevice& screen_device();
InputDevice& input_device();
void use_devices(ScreenDevice& screen, InputDevice& input);

// Why the last open of the screen device failed, for the user ("" when it
// did not fail or gave no reason); set by the device.
const std::string& screen_open_failure();
void set_screen_open_failure(const std::string& why);

}  // namespace plat
