// The state of the support utilities.
#include "util/state.h"

UtilState& util_state() {
    static UtilState s;
    return s;
}

void reset_util_state() { util_state() = UtilState{}; }
