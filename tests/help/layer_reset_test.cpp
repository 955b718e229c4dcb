// help_layer_reset puts the help system back to its start and resets the
// layers below with it.
#include "help/help.h"
#include "help/help_files.h"
#include "help/help_layer.h"
#include "records/trans.h"
#include "screen/video.h"

#include <gtest/gtest.h>

TEST(LayerReset, HelpLayerResetsEachModuleAndTheLayersBelow) {
    help_view_state().top_line = 9;
    help_files_state().msg = 7;
    trans_state().uncommitted = true;
    video_state().box_style = 3;
    help_layer_reset();
    EXPECT_EQ(help_view_state().top_line, 1);
    EXPECT_EQ(help_files_state().msg, 0);
    EXPECT_FALSE(trans_state().uncommitted);
    EXPECT_EQ(video_state().box_style, 0);
}
