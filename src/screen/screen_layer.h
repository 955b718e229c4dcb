// One reset for the screen layer and the util layer below it: every
// module's state back to the start (for tests). The kit, also below, has
// its own (kit_reset); the devices are chosen by the caller.
#pragma once

void screen_layer_reset();
