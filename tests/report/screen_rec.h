// The in-memory screen with scripted keys for the report program's screens,
// and a recorder of what the screen showed each time the program took the
// next scripted event: snapshot i is the screen as it stood when event i
// was read, so a test can see a message box that is gone by the end.
#pragma once

#include "platform/screen_device_mem.h"
#include "screen/field.h"
#include "screen/helphook.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/picklist.h"
#include "screen/choice.h"
#include "screen/video.h"
#include "screen/window.h"
#include "screen/screen_layer.h"
#include "util/state.h"

#include <string>
#include <vector>

namespace test {

inline std::vector<std::string>& snaps() {
    static std::vector<std::string> v;
    return v;
}

// The screen's rows (0-based lines 0 to 24) as text, joined by "\n".
inline std::string screen_text() {
    const plat::MemScreenState& m = plat::mem_state();
    std::string s;
    for (int r = 0; r < m.lines; ++r) s += plat::mem_text(r) + "\n";
    return s;
}

// While true, a look for waiting input (timeout 0) finds none: scripted
// events come only when the program waits, so a report's look for Esc
// does not eat the keys meant for the questions after it.
inline bool& hold_polls() {
    static bool hold = true;
    return hold;
}

inline void recording_collect(std::vector<plat::InputEvent>& out, int timeout_ms) {
    if (timeout_ms >= 0 && hold_polls()) return;
    const size_t before = out.size();
    const std::string now = screen_text();
    plat::mem_input_device().collect(out, timeout_ms);
    for (size_t i = before; i < out.size(); ++i) snaps().push_back(now);
}

inline plat::InputDevice& recording_input() {
    static plat::InputDevice d = {"recording", recording_collect, [](bool on) {
                                      return plat::mem_input_device().mouse_report(on);
                                  }};
    return d;
}

// A fresh window system on a 25-line colour screen with the recorder.
inline void screen_start() {
    screen_layer_reset();
    plat::mem_reset(25, 80, true);
    plat::use_devices(plat::mem_screen_device(), recording_input());
    init_w(25, 80);
    refresh_w();
    snaps().clear();
    hold_polls() = true;
}

inline void screen_stop() { screen_layer_reset(); }

// Scripted keys by their BIOS pairs.
inline void key(KeyCode k) {
    switch (k) {
    case Enter: plat::mem_key(13, 0x1C); break;
    case Esc: plat::mem_key(27, 0x01); break;
    case Tab: plat::mem_key(9, 0x0F); break;
    case Up: plat::mem_key(0, 0x48); break;
    case Down: plat::mem_key(0, 0x50); break;
    case Left: plat::mem_key(0, 0x4B); break;
    case Right: plat::mem_key(0, 0x4D); break;
    case Home: plat::mem_key(0, 0x47); break;
    case End: plat::mem_key(0, 0x4F); break;
    case PgUp: plat::mem_key(0, 0x49); break;
    case PgDn: plat::mem_key(0, 0x51); break;
    default:
        if (k >= F1 && k <= F10) plat::mem_key(0, uint8_t(0x3B + (k - F1)));
        else plat::mem_type(std::string(1, char(k)));
        break;
    }
}
inline void keys(std::initializer_list<KeyCode> ks) {
    for (KeyCode k : ks) key(k);
}

inline bool script_done() { return plat::mem_state().script.empty(); }

}  // namespace test
