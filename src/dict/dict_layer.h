// One reset for koral's own modules and every layer below them: every
// module's state back to the start (for tests).
#pragma once

void dict_layer_reset();
