// The main menu: until its operations exist it offers nothing and the
// entry screen goes on.
#include "dict/main_menu.h"

#include "screen/keys.h"

int main_menu() {
    // The entry screen pushes F6 for "Other"; the menu takes it first.
    if (keyready() == F6) getkey();
    return 0;
}
