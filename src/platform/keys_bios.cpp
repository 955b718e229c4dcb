// The BIOS keyboard service: the keyboard buffer and the mouse report queue.
#include "platform/keys_bios.h"

#include <vector>

namespace plat {

// Sorts what the input device delivers into a key queue, a mouse queue and a size-change flag, all
// in one static state shared with the mouse driver. The queries first collect without waiting,
// then look only at their own part. Keys and reports stay queued in order until taken.
KeyQueueState& key_queue_state() {
    static KeyQueueState s;
    return s;
}

void key_queue_reset() { key_queue_state() = KeyQueueState(); }

namespace {

// Collects with the given wait; true when anything arrived.
bool take(int timeout_ms) {
    std::vector<InputEvent> got;
    input_device().collect(got, timeout_ms);
    KeyQueueState& q = key_queue_state();
    for (const InputEvent& e : got) {
        switch (e.kind) {
        case InputKind::Key: q.keys.push_back(e.key); break;
        case InputKind::Mouse:
            if (q.mouse_on) q.mouse.push_back(e.mouse);
            break;
        case InputKind::Resize: q.resized = true; break;
        }
    }
    return !got.empty();
}

}  // namespace

void input_collect() { take(0); }

bool key_waiting() {
    input_collect();
    return !key_queue_state().keys.empty();
}

// A wait can end with only a mouse report or size change, so it repeats until a key is queued;
// those others are kept for their own readers.
BiosKey read_key() {
    KeyQueueState& q = key_queue_state();
    input_collect();
    while (q.keys.empty()) take(-1);
    BiosKey k = q.keys.front();
    q.keys.pop_front();
    return k;
}

void input_wait() {
    const KeyQueueState& q = key_queue_state();
    if (take(0) || !q.keys.empty() || !q.mouse.empty() || q.resized) return;
    take(-1);
}

bool mouse_waiting() {
    input_collect();
    return !key_queue_state().mouse.empty();
}

bool resize_pending() {
    input_collect();
    return key_queue_state().resized;
}

bool take_resize() {
    KeyQueueState& q = key_queue_state();
    const bool was = q.resized;
    q.resized = false;
    return was;
}

}  // namespace plat
