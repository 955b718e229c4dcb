// The mouse driver state, fed by the mouse reports of the input queue.
#include "platform/mouse_driver.h"

#include "platform/keys_bios.h"

namespace plat {

// Turns queued mouse reports into a polled driver state of position, buttons and per-button
// counts. A reset switches reporting on and lets the key service queue reports; each status call
// then applies at most one. The press and release queries read no input themselves, so their
// counts move only through status calls.
MouseDriverState& mouse_driver_state() {
    static MouseDriverState s;
    return s;
}

void mouse_driver_reset() { mouse_driver_state() = MouseDriverState(); }

namespace {

int clamp_button(int b) { return b < 0 || b > 2 ? 0 : b; }

// Takes one report: new position and buttons, with press and release counts
// for each button that changed.
void apply(const MouseReport& r) {
    MouseDriverState& d = mouse_driver_state();
    // Cells count from 1: column 11 becomes pixel 80. Set before the loop, which stores this
    // position with each button change.
    d.x = (r.col - 1) * 8;
    d.y = (r.row - 1) * 8;
    for (int b = 0; b < 3; ++b) {
        const int bit = 1 << b;
        // Only changes count: going from buttons 1 to 3 adds one press for button 1 and nothing
        // for button 0.
        const bool was = d.buttons & bit, now = r.buttons & bit;
        if (!was && now) {
            ++d.presses[b];
            d.press_x[b] = d.x;
            d.press_y[b] = d.y;
        } else if (was && !now) {
            ++d.releases[b];
            d.release_x[b] = d.x;
            d.release_y[b] = d.y;
        }
    }
    d.buttons = r.buttons & 7;
}

}  // namespace

int mdrv_reset() {
    MouseDriverState& d = mouse_driver_state();
    const bool on = input_device().mouse_report(true);
    d = MouseDriverState();
    // Must follow the assignment above, which sets present back to false.
    d.present = on;
    key_queue_state().mouse_on = on;
    return on ? 2 : 0;
}

void mdrv_off() {
    MouseDriverState& d = mouse_driver_state();
    if (d.present) input_device().mouse_report(false);
    d = MouseDriverState();
    key_queue_state().mouse_on = false;
    key_queue_state().mouse.clear();
}

void mdrv_show() {
    // As the driver does: showing never takes the counter above 0.
    if (mouse_driver_state().visible < 0) ++mouse_driver_state().visible;
}
void mdrv_hide() { --mouse_driver_state().visible; }

bool mdrv_status(int& x, int& y, int& buttons) {
    MouseDriverState& d = mouse_driver_state();
    bool took = false;
    if (d.present) {
        KeyQueueState& q = key_queue_state();
        input_collect();
        // One report per call, so a quick press and release are seen as two separate states.
        if (!q.mouse.empty()) {
            apply(q.mouse.front());
            q.mouse.pop_front();
            took = true;
        }
    }
    x = d.x;
    y = d.y;
    buttons = d.buttons;
    return took;
}

void mdrv_set_pos(int x, int y) {
    MouseDriverState& d = mouse_driver_state();
    d.x = x;
    d.y = y;
}

int mdrv_press_info(int button, int& count, int& x, int& y) {
    MouseDriverState& d = mouse_driver_state();
    // An unknown button reads as 0, keeping the array index within 0 to 2.
    const int b = clamp_button(button);
    count = d.presses[b];
    x = d.press_x[b];
    y = d.press_y[b];
    // Reading clears the count, but the position stays for later calls.
    d.presses[b] = 0;
    return d.buttons;
}

int mdrv_release_info(int button, int& count, int& x, int& y) {
    MouseDriverState& d = mouse_driver_state();
    const int b = clamp_button(button);
    count = d.releases[b];
    x = d.release_x[b];
    y = d.release_y[b];
    d.releases[b] = 0;
    return d.buttons;
}

void mdrv_text_pointer(int, int) {}

}  // namespace plat
