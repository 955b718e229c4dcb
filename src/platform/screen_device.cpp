// Which screen and input devices are in use.
#include "platform/screen_device.h"

#include "platform/terminal.h"

namespace plat {

namespace {

// Holds the process-wide choice of screen and input device, falling back to the terminal devices
// on first use, along with the last reason for a failed open.
struct DeviceChoice {
    ScreenDevice* screen = nullptr;
    InputDevice* input = nullptr;
    std::string failure;
};

DeviceChoice& choice() {
    static DeviceChoice c;
    return c;
}

}  // namespace

ScreenDevice& screen_device() {
    DeviceChoice& c = choice();
    if (!c.screen) c.screen = &term_screen_device();
    return *c.screen;
}

InputDevice& input_device() {
    DeviceChoice& c = choice();
    if (!c.input) c.input = &term_input_device();
    return *c.input;
}

// Only the addresses are kept, so both devices must outlive their use here.
void use_devices(ScreenDevice& screen, InputDevice& input) {
    choice().screen = &screen;
    choice().input = &input;
}

const std::string& screen_open_failure() { return choice().failure; }

void set_screen_open_failure(const std::string& why) { choice().failure = why; }

}  // namespace plat
