// screen_layer_reset puts every module of the screen and util layers back
// to its start: state is set in each, the layer reset, each checked.
#include "screen/choice.h"
#include "screen/field.h"
#include "screen/helphook.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/picklist.h"
#include "screen/screen_layer.h"
#include "screen/shell_editor.h"
#include "screen/video.h"
#include "screen/window.h"
#include "util/datetime.h"
#include "util/state.h"
#include "util/util_layer.h"

#include <gtest/gtest.h>

namespace {

// Dirties one piece of state in each module, calls the layer's reset, then checks that every piece
// is back at its start value. The states are shared by the whole process, so anything a reset
// misses would leak into whatever runs next. The two functions here are never called; they only
// give the hooks a non-null address to lose.
void no_help(int) {}
std::time_t no_clock() { return 0; }

}  // namespace

TEST(LayerReset, UtilLayerResetsEachModule) {
    util_state().prog_name[0] = 'X';
    datetime_state().clock_hook = no_clock;
    util_layer_reset();
    EXPECT_EQ(util_state().prog_name[0], '\0');
    EXPECT_EQ(datetime_state().clock_hook, nullptr);
}

TEST(LayerReset, ScreenLayerResetsEachModuleAndUtil) {
    // Each value set here differs from its start value, such as 9 against the hot colour's 5;
    // otherwise its check would pass without a reset.
    win_state().default_options = 0;
    video_state().box_style = 3;
    key_state().pushed.push_back('a');
    mouse_state().held = true;
    field_state().insert = true;
    choice_state().hot_colour = 9;
    pick_state().match = 1;
    set_help_hook(no_help);
    set_editor("vi");
    util_state().prog_name[0] = 'X';
    screen_layer_reset();
    EXPECT_EQ(win_state().default_options, W_OPT_SHADOW);
    EXPECT_EQ(video_state().box_style, 0);
    EXPECT_TRUE(key_state().pushed.empty());
    EXPECT_FALSE(mouse_state().held);
    EXPECT_FALSE(field_state().insert);
    EXPECT_EQ(choice_state().hot_colour, 5);
    EXPECT_EQ(pick_state().match, 0);
    EXPECT_EQ(help_hook(), nullptr);
    EXPECT_EQ(editor_command(), "");
    EXPECT_EQ(util_state().prog_name[0], '\0');
}
