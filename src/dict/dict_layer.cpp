// koral's reset: each of its modules in turn, then the layers below.
#include "dict/dict_layer.h"

#include "dict/entry_state.h"
#include "dict/import.h"
#include "dict/kitwin.h"
#include "dict/koral_state.h"
#include "dict/main_menu.h"
#include "dict/menu_ops.h"
#include "dict/menu_say.h"
#include "help/help_layer.h"

void dict_layer_reset() {
    entry_reset();
    import_reset();
    kitwin_reset();
    koral_reset();
    main_menu_reset();
    menu_env_reset();
    menu_say_reset();
    help_layer_reset();
}
