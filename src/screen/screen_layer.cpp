// The screen layer's reset: each module of the layer in turn, then the
// layer below.
#include "screen/screen_layer.h"

#include "screen/choice.h"
#include "screen/field.h"
#include "screen/helphook.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/picklist.h"
#include "screen/shell_editor.h"
#include "screen/video.h"
#include "screen/window.h"
#include "util/util_layer.h"

void screen_layer_reset() {
    win_reset();
    video_reset();
    key_reset();
    mouse_reset();
    field_reset();
    choice_reset();
    pick_reset();
    help_hook_reset();
    editor_state() = EditorState{};
    util_layer_reset();
}
