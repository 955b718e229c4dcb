// The BIOS keyboard service over the input device: the keyboard buffer, the
// "key waiting" test, the key read and the wait for the next input. As on
// the PC, keys and the mouse are separate sources: mouse reports go to a
// queue of their own that the mouse driver takes (mouse_driver.h), and they
// are dropped while the mouse is off. A size change is kept as a flag until
// the screen layer takes it.
#pragma once

#include "platform/screen_device.h"

#include <deque>

namespace plat {

struct KeyQueueState {
    std::deque<BiosKey> keys;
    std::deque<MouseReport> mouse;
    bool resized = false;
    bool mouse_on = false;     // the mouse driver takes mouse reports
};

KeyQueueState& key_queue_state();
void key_queue_reset();

// Moves arrived input onto the queues without waiting.
void input_collect();
// True when a key waits (INT 16h function 1). Never waits.
bool key_waiting();
// The next key (INT 16h function 0); waits for one.
BiosKey read_key();
// Waits for input unless some is queued already (key, mouse report or size
// change); returns once more has arrived.
void input_wait();
bool mouse_waiting();
bool resize_pending();
// Takes the size-change flag; true when the size changed.
bool take_resize();

}  // namespace plat
