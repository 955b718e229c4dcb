// The BIOS keyboard service over the input device: a queue of input in
// arrival order, the "key waiting" test, the key read, and the wait for the
// next input. Mouse reports in the queue are taken by the mouse driver
// (mouse_driver.h); while the mouse is off they are dropped.
#pragma once

#include "screen_device.h"

#include <deque>

namespace plat {

struct KeyQueueState {
    std::deque<InputEvent> queue;
    bool mouse_on = false;     // the mouse driver takes mouse reports
};

KeyQueueState& key_queue();
void reset_key_queue();

// Moves arrived input onto the queue without waiting.
void input_collect();
// True when the next input is a key (INT 16h function 1). Never waits.
bool key_waiting();
// The next key (INT 16h function 0); waits for one. Mouse reports and size
// changes before it are dropped.
BiosKey read_key();
// Waits until the queue holds something (key, mouse report or size change).
void input_wait();
// The next input's kind; false when the queue is empty (no waiting).
bool input_peek(InputKind& kind);
// Takes a size change at the front of the queue; true when there was one.
bool take_resize();

}  // namespace plat
