// dict_layer_reset puts every module of koral back to its start and resets
// the layers below with them.
#include "dict/dict_layer.h"
#include "dict/entry_form.h"
#include "dict/entry_state.h"
#include "dict/import.h"
#include "dict/kitwin.h"
#include "dict/koral_state.h"
#include "dict/main_menu.h"
#include "dict/menu_ops.h"
#include "dict/menu_say.h"
#include "help/help.h"
#include "screen/video.h"

#include <gtest/gtest.h>

namespace {

// Gives show a value other than null, so the nullptr check after the reset passes only if the
// reset cleared it.
void shown(const std::string&) {}

}  // namespace

TEST(LayerReset, DictLayerResetsEachModuleAndTheLayersBelow) {
    // Every field gets a value that differs from its start value, so a module the reset skipped
    // fails its own check below.
    entry_state().run = 0;
    entry_form().row_offset = 4;
    import_state().appended = 5;
    kitwin_state().current = 3;
    koral_state().pending_rebuild = 10;
    main_menu_state().tag.row = 4;
    menu_env_state().report_program = "other";
    menu_say_state().show = shown;
    help_view_state().top_line = 9;
    video_state().box_style = 3;
    dict_layer_reset();
    EXPECT_EQ(entry_state().run, 1);
    EXPECT_EQ(entry_form().row_offset, 0);
    EXPECT_EQ(import_state().appended, 0);
    // Not every start value is zero: no current window is -1, while run and top_line start at 1,
    // so clearing the states to zero would not pass.
    EXPECT_EQ(kitwin_state().current, -1);
    EXPECT_EQ(koral_state().pending_rebuild, 0);
    EXPECT_EQ(main_menu_state().tag.row, 0);
    EXPECT_EQ(menu_env_state().report_program, "kor_lst");
    EXPECT_EQ(menu_say_state().show, nullptr);
    EXPECT_EQ(help_view_state().top_line, 1);
    EXPECT_EQ(video_state().box_style, 0);
}
