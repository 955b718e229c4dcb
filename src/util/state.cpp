// The state of the support utilities.
#include "util/state.h"

UtilState& util_state() {
    static UtilState s;
    return s;
}

void util_reset() { util_state() = UtilState{}; }
