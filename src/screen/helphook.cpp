// The help hook of fields and choice menus.
#include "screen/helphook.h"

// A static built on first use holds the one hook that setter, reset and call_help share.
HelpHookState& help_hook_state() {
    static HelpHookState s;
    return s;
}

void help_hook_reset() { help_hook_state() = HelpHookState{}; }

void set_help_hook(HelpHook hook) { help_hook_state().hook = hook; }
HelpHook help_hook() { return help_hook_state().hook; }

bool call_help(int help_number) {
    const HelpHook hook = help_hook_state().hook;
    // Help number 0 still reaches the hook; a field's default of -1 stops here.
    if (!hook || help_number < 0) return false;
    hook(help_number);
    return true;
}
