// The mouse driver: the state the common mouse interrupt functions report,
// fed by the mouse reports of the input device. Positions are in pixels, 8 by
// 8 per text cell: cell c is pixel (c - 1) * 8.
#pragma once

namespace plat {

struct MouseDriverState {
    bool present = false;      // a reset found reporting
    int x = 0, y = 0;          // pointer, pixels
    int buttons = 0;           // bit 0 left, bit 1 right, bit 2 middle
    int presses[3] = {};       // counts since the last press query, per button
    int releases[3] = {};      // counts since the last release query
    int press_x[3] = {}, press_y[3] = {};
    int release_x[3] = {}, release_y[3] = {};
    int visible = -1;          // pointer shown when 0 or more (hide/show counter)
};

MouseDriverState& mouse_driver_state();
void mouse_driver_reset();

// Function 0: reset. Turns reporting on; returns the number of buttons (2),
// or 0 when the terminal does not report mouse events.
int mdrv_reset();
// Reporting off (the driver reset before another program runs).
void mdrv_off();
void mdrv_show();                                     // function 1
void mdrv_hide();                                     // function 2
// Function 3: position and buttons. Takes the next mouse report of the
// input queue first, if there is one; true when it took one.
bool mdrv_status(int& x, int& y, int& buttons);
void mdrv_set_pos(int x, int y);                      // function 4
// Function 5 and 6: press or release count of a button (0 left, 1 right,
// 2 middle) since the last call and where the last one happened; the result
// is the current button status.
int mdrv_press_info(int button, int& count, int& x, int& y);
int mdrv_release_info(int button, int& count, int& x, int& y);
// Function 10: text pointer masks (a terminal draws its own pointer).
void mdrv_text_pointer(int screen_mask, int cursor_mask);

}  // namespace plat
