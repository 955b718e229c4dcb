// records_layer_reset puts every module of the records layer back to its
// start, closes the kit's tables and resets the screen layer with them.
#include "kit/kit.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "records/recfile.h"
#include "records/records_layer.h"
#include "records/tbl_ui.h"
#include "records/trans.h"
#include "screen/video.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

void seen(const char*) {}

}  // namespace

TEST(LayerReset, RecordsLayerResetsEachModuleTheKitAndTheScreen) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("records_layer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const KitFieldDef def[1] = {{"NAME", 'C', 10, 0}};
    ASSERT_GE(kit_create((dir / "T").c_str(), 1, def, 1), 0);
    ASSERT_GE(kit_select(-1), 0);

    tbl_ui_state().seen = seen;
    trans_state().uncommitted = true;
    recfile_state().files[0].name = "X";
    fileset_state().slots[0].cur_key = 3;
    kitdb_state().areas[0].cur_rec = 7;
    video_state().box_style = 3;
    records_layer_reset();
    EXPECT_EQ(tbl_ui_state().seen, nullptr);
    EXPECT_FALSE(trans_state().uncommitted);
    EXPECT_EQ(recfile_state().files[0].name, "");
    EXPECT_EQ(fileset_state().slots[0].cur_key, 0);
    EXPECT_EQ(kitdb_state().areas[0].cur_rec, 0);
    EXPECT_EQ(kit_select(-1), -1) << "the kit's tables are closed";
    EXPECT_EQ(video_state().box_style, 0);
    fs::remove_all(dir);
}
