// report_layer_reset puts every module of kor_lst back to its start and
// resets the layers below (print, help and under) with them.
#include "help/help.h"
#include "print/crit.h"
#include "catalog/compare_kit.h"
#include "report/report_build.h"
#include "report/report_dbfdata.h"
#include "report/report_layer.h"
#include "report/report_settings.h"
#include "report/viewer.h"
#include "screen/video.h"

#include <gtest/gtest.h>

// Gives each module a value other than its start, resets once from the top layer and reads them
// all back; a module that the reset left out would keep its value and fail its own check.
TEST(LayerReset, ReportLayerResetsEachModuleAndTheLayersBelow) {
    report_state().page = 5;
    report_state().lines_title = "Title";
    report_settings().report_key = 3;
    viewer_state().top = 4;
    compare_state().last_error = "failed";
    report_db_desc();
    // The description must be filled at this point, or the later check that it is not would pass
    // without any reset.
    ASSERT_TRUE(report_db_state().filled);
    prt::crit_state().cts_step_ms = 1;
    help_view_state().top_line = 9;
    video_state().box_style = 3;
    report_layer_reset();
    EXPECT_EQ(report_state().page, 0);
    EXPECT_STREQ(report_state().lines_title, "");
    // The start is 1 here, not zero.
    EXPECT_EQ(report_settings().report_key, 1);
    EXPECT_EQ(viewer_state().top, 0);
    EXPECT_EQ(compare_state().last_error, "");
    EXPECT_FALSE(report_db_state().filled);
    EXPECT_EQ(prt::crit_state().cts_step_ms, 10);
    EXPECT_EQ(help_view_state().top_line, 1);
    EXPECT_EQ(video_state().box_style, 0);
}
