// The help hook: what F1 (and "?" in choice menus) calls with a help
// number. Empty until the help system installs itself; fields and choice
// menus then simply ignore F1.
#pragma once

using HelpHook = void (*)(int help_number);

struct HelpHookState {
    HelpHook hook = nullptr;   // the installed hook
};
HelpHookState& help_hook_state();
void help_hook_reset();   // no hook installed

void set_help_hook(HelpHook hook);
HelpHook help_hook();
// Calls the hook with the number when a hook is installed and the number
// is not negative; true when it was called.
bool call_help(int help_number);
