// The help layer's reset: the help system, then the layers below.
#include "help/help_layer.h"

#include "help/help.h"
#include "records/records_layer.h"

void help_layer_reset() {
    help_reset();   // the help files with it
    records_layer_reset();
}
