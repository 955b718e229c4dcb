// The records layer's reset: each module of the layer in turn, then the
// layers below.
#include "records/records_layer.h"

#include "kit/kit.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "records/recfile.h"
#include "records/tbl_ui.h"
#include "records/trans.h"
#include "screen/screen_layer.h"

void records_layer_reset() {
    tbl_ui_reset();
    trans_reset();
    recfile_reset();
    fileset_reset();
    kitdb_reset();
    kit_reset();
    screen_layer_reset();
}
