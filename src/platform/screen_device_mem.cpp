// The in-memory screen and input devices of the tests.
#include "platform/screen_device_mem.h"

#include "platform/keys_bios.h"
#include "platform/mouse_driver.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

// The device tables hold plain function pointers with no object argument, so the device functions
// and the test helpers meet in this one state.
MemScreenState& mem_state() {
    static MemScreenState s;
    return s;
}

// The key queue and mouse driver are reset too, because mem_collect looks at their queues: keys
// left over from one test would hold back the script of the next.
void mem_reset(int lines, int cols, bool colour) {
    MemScreenState& m = mem_state();
    m = MemScreenState();
    m.lines = lines;
    m.cols = cols;
    m.colour = colour;
    m.cells.assign(static_cast<size_t>(lines) * cols, PhysCell());
    key_queue_reset();
    mouse_driver_reset();
}

namespace {

bool mem_open() {
    mem_state().full_screen = true;
    return true;
}
void mem_close() { mem_state().full_screen = false; }
int mem_lines() { return mem_state().lines; }
int mem_columns() { return mem_state().cols; }
bool mem_colour() { return mem_state().colour; }

void mem_put(int row, int col, const PhysCell* cells, int count) {
    MemScreenState& m = mem_state();
    for (int i = 0; i < count; ++i) {
        const int x = col + i;
        // Counts every cell handed over, including those dropped. On 80 columns, 5 cells from
        // column 78 add 5 here but store only columns 78 and 79.
        ++m.written;
        if (row < 0 || row >= m.lines || x < 0 || x >= m.cols) continue;
        m.cells[static_cast<size_t>(row) * m.cols + x] = cells[i];
    }
}

void mem_get(int row, int col, PhysCell* cells, int count) {
    const MemScreenState& m = mem_state();
    for (int i = 0; i < count; ++i) {
        const int x = col + i;
        const bool in = row >= 0 && row < m.lines && x >= 0 && x < m.cols;
        cells[i] = in ? m.cells[static_cast<size_t>(row) * m.cols + x] : PhysCell();
    }
}

void mem_cursor_at(int row, int col) {
    mem_state().cur_row = row;
    mem_state().cur_col = col;
}
void mem_cursor_kind(CursorKind k) { mem_state().cursor = k; }

void mem_clear() {
    MemScreenState& m = mem_state();
    // Refills the grid at its present size, so lines and cols stay valid for indexing.
    m.cells.assign(m.cells.size(), PhysCell());
    ++m.clears;
}
void mem_touch() { ++mem_state().touches; }
void mem_flush() {
    ++mem_state().flushes;
    mem_state().full_screen = true;
}
void mem_leave() {
    ++mem_state().leaves;
    mem_state().full_screen = false;
}

void mem_collect(std::vector<InputEvent>& out, int timeout_ms) {
    MemScreenState& m = mem_state();
    if (m.script.empty()) {
        // A negative timeout means wait until something arrives, and with an empty script nothing
        // can. Any other timeout returns at once with nothing added, without really waiting.
        if (timeout_ms < 0) {
            // A test whose script ran out would wait for ever: stop loudly.
            std::fputs("in-memory input: the script ran out while waiting for input\n", stderr);
            std::abort();
        }
        return;
    }
    // The next scripted event arrives once the program has taken everything
    // before it (or waits for more), as from a user who acts only after the
    // screen has answered: a key scripted after a click comes after it.
    const KeyQueueState& q = key_queue_state();
    // A negative timeout passes this test even with input still queued, since that caller waits
    // for something new.
    if (timeout_ms >= 0 && (!q.keys.empty() || !q.mouse.empty() || q.resized)) return;
    // One event is delivered per call, so the program can react before the next one arrives.
    out.push_back(m.script.front());
    m.script.erase(m.script.begin());
}

bool mem_mouse_report(bool) { return true; }

void mem_column_stops(const int* cols, int count) { mem_state().stops.assign(cols, cols + count); }

// The entries are matched to the fields of ScreenDevice by position, so their order must follow
// that struct.
ScreenDevice mem_screen = {
    "memory", mem_open, mem_close, mem_lines, mem_columns, mem_colour, mem_put,
    mem_cursor_at, mem_cursor_kind, mem_clear, mem_touch, mem_flush, mem_leave,
    mem_get, mem_column_stops,
};

InputDevice mem_input = {"memory", mem_collect, mem_mouse_report};

}  // namespace

ScreenDevice& mem_screen_device() { return mem_screen; }
InputDevice& mem_input_device() { return mem_input; }
void use_mem_devices() { use_devices(mem_screen, mem_input); }

void mem_key(uint8_t ch, uint8_t scan) {
    InputEvent e;
    e.kind = InputKind::Key;
    e.key = {ch, scan};
    mem_state().script.push_back(e);
}

void mem_type(const std::string& text) {
    // Taking each byte as unsigned keeps those from 0x80 up in the range 128 to 255. The scan code
    // is 0 for all of them.
    for (unsigned char c : text) mem_key(c, 0);
}

void mem_mouse(int col, int row, int buttons) {
    InputEvent e;
    e.kind = InputKind::Mouse;
    e.mouse = {col, row, buttons};
    mem_state().script.push_back(e);
}

void mem_resize(int lines, int cols) {
    // The screen takes the new size at once, as a terminal does; the event
    // tells the program at its next key wait.
    MemScreenState& m = mem_state();
    // The copy below needs both widths, the new one to store and the old one to read, so m.cols
    // changes only afterwards. Going from 80 to 100 columns, cell (1, 0) moves from index 80 to
    // 100.
    std::vector<PhysCell> cells(static_cast<size_t>(lines) * cols, PhysCell());
    for (int r = 0; r < lines && r < m.lines; ++r)
        for (int c = 0; c < cols && c < m.cols; ++c)
            cells[static_cast<size_t>(r) * cols + c] = m.cells[static_cast<size_t>(r) * m.cols + c];
    m.cells.swap(cells);
    m.lines = lines;
    m.cols = cols;
    InputEvent e;
    // The event carries no size; the new one is read through the device's lines and columns.
    e.kind = InputKind::Resize;
    m.script.push_back(e);
}

const PhysCell& mem_cell(int row, int col) {
    const MemScreenState& m = mem_state();
    // The check covers the whole grid, not the row: on 80 columns, row 0 with column 80 gives the
    // first cell of row 1. Callers must keep col within the width.
    return m.cells.at(static_cast<size_t>(row) * m.cols + col);
}

std::string mem_text(int row, int col, int count) {
    const MemScreenState& m = mem_state();
    // A negative count means up to the end of the row. A count that is too long is cut there as
    // well, so the text never runs into the next row.
    if (count < 0) count = m.cols - col;
    std::string s;
    for (int i = 0; i < count && col + i < m.cols; ++i) s += static_cast<char>(mem_cell(row, col + i).ch);
    return s;
}

}  // namespace plat
