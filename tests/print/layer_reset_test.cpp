// print_layer_reset puts every module of the print layer and the printer
// port back to their start and resets the screen layer with them.
#include "platform/printer_port.h"
#include "print/crit.h"
#include "print/device.h"
#include "print/print_layer.h"
#include "print/prtcap.h"
#include "screen/video.h"

#include <gtest/gtest.h>

TEST(LayerReset, PrintLayerResetsEachModuleThePortAndTheScreen) {
    prt::crit_state().cts_step_ms = 1;
    prt::prtcap_state().listed = true;
    prt::dev_state().serial_index = 2;
    plat::port_state().lp_base = "/nowhere/lp";
    video_state().box_style = 3;
    print_layer_reset();
    EXPECT_EQ(prt::crit_state().cts_step_ms, 10);
    EXPECT_FALSE(prt::prtcap_state().listed);
    EXPECT_EQ(prt::dev_state().serial_index, 0);
    EXPECT_EQ(plat::port_state().lp_base, "/dev/lp");
    EXPECT_EQ(video_state().box_style, 0);
}
