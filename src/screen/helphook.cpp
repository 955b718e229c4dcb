// The help hook of fields and choice menus.
#include "screen/helphook.h"

namespace {

// The one piece of state here: the installed hook.
HelpHook& hook_slot() {
    static HelpHook hook = nullptr;
    return hook;
}

}  // namespace

void set_help_hook(HelpHook hook) { hook_slot() = hook; }
HelpHook help_hook() { return hook_slot(); }

bool call_help(int help_number) {
    const HelpHook hook = hook_slot();
    if (!hook || help_number < 0) return false;
    hook(help_number);
    return true;
}
