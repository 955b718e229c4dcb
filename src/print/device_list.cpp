// The device list: "File" and the ports present, and the device state.
#include "print/device.h"

#include <cstdio>

namespace prt {

DeviceState& dev_state() {
    static DeviceState s;
    return s;
}

void dev_reset() {
    DeviceState& s = dev_state();
    if (s.port.fd >= 0) {
        plat::PortError ignored;
        plat::port_close(s.port, ignored);
    }
    s = DeviceState{};
}

const std::vector<std::string>& build_dev_list() {
    DeviceState& state = dev_state();
    if (!state.devices.empty()) return state.devices;
    state.devices.push_back("File");
    for (int n = 1; n <= 4; ++n)
        if (plat::port_present(true, n)) state.devices.push_back("com" + std::to_string(n));
    int listed = 0;
    for (int n = 1; n <= 3; ++n) {
        if (!plat::port_present(false, n)) continue;
        std::string name = "lpt" + std::to_string(n);
        // The first parallel port listed shows its first letter in upper
        // case, the second its second, the third its third: each its own
        // hot key in the pick list.
        name[listed] = char(name[listed] - 'a' + 'A');
        ++listed;
        state.devices.push_back(name);
    }
    return state.devices;
}

void free_dev_list() { dev_state().devices.clear(); }

}  // namespace prt
