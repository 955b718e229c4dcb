// The print layer's reset: each module of the layer and the printer port,
// then the layers below.
#include "print/print_layer.h"

#include "platform/printer_port.h"
#include "print/crit.h"
#include "print/device.h"
#include "print/prtcap.h"
#include "screen/screen_layer.h"

void print_layer_reset() {
    prt::dev_reset();
    prt::prtcap_reset();
    prt::crit_reset();
    plat::port_reset();
    screen_layer_reset();
}
