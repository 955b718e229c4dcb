// The util layer's reset: each module of the layer in turn.
#include "util/util_layer.h"

#include "util/datetime.h"
#include "util/state.h"

void util_layer_reset() {
    datetime_reset();
    util_reset();
}
