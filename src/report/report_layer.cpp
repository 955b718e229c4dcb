// kor_lst's reset: each of its modules in turn, then the layers below.
#include "report/report_layer.h"

#include "help/help_layer.h"
#include "print/print_layer.h"
#include "catalog/compare_kit.h"
#include "report/report_build.h"
#include "report/report_dbfdata.h"
#include "report/report_settings.h"
#include "report/viewer.h"

void report_layer_reset() {
    report_reset();
    report_settings_reset();
    viewer_reset();
    compare_reset();
    report_db_reset();
    print_layer_reset();
    help_layer_reset();
}
