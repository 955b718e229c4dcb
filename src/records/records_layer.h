// One reset for the records layer and every layer below it (the kit, the
// screen, util): every module's state back to the start (for tests).
// Open tables are closed.
#pragma once

void records_layer_reset();
