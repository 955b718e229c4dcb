// One reset for kor_lst's own modules and every layer below them: every
// module's state back to the start (for tests).
#pragma once

void report_layer_reset();
