// One reset for the util layer: every module's state back to the start
// (for tests and for a fresh start).
#pragma once

void util_layer_reset();
