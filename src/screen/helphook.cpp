// The help hook of fields and choice menus.
#include "screen/helphook.h"

namespace {
HelpHook g_hook = nullptr;
}

void set_help_hook(HelpHook hook) { g_hook = hook; }
HelpHook help_hook() { return g_hook; }

bool call_help(int help_number) {
    if (!g_hook || help_number < 0) return false;
    g_hook(help_number);
    return true;
}
