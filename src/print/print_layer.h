// One reset for the print layer, the printer port it drives and the
// layers below it (screen, util): every module's state back to the start
// (for tests).
#pragma once

void print_layer_reset();
