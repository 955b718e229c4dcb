// The shared-directory warning in a message box.
#include "screen/mount_box.h"

#include <string>

#include "platform/mounts.h"
#include "screen/msgbox.h"

namespace {

void show(const plat::MountVerdict& v) {
    // The first line highlighted (between "^" marks).
    std::string text;
    for (const std::string& line : plat::mount_warning(v)) text += text.empty() ? "^" + line + "^" : "\n" + line;
    if (text.empty()) return;
    plat::mount_told(v);
    msg_box("%s", text.c_str());
}

}  // namespace

void mount_box(const char* dir) { show(plat::mount_verdict(dir ? dir : ".")); }

void mount_box_install(bool on) { plat::mount_set_sink(on ? show : nullptr); }
