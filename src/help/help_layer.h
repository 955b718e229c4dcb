// One reset for the help layer and every layer below it: every module's
// state back to the start (for tests).
#pragma once

void help_layer_reset();
