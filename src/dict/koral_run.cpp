// The start-up sequence of the dictionary program.
#include "dict/koral_run.h"

#include "dict/cmdline.h"
#include "kit/kit.h"
#include "dict/koral_state.h"
#include "dict/usage.h"
#include "util/progname.h"

namespace {

// The usage screen ends every normal run. Tables the command line left
// open (an emptied dictionary stays open) are closed first, so that their
// files are complete on disk.
int finish() {
    kit_close_all();
    show_usage();
    return 0;
}

}  // namespace

int koral_run(int argc, const char* const* argv) {
    KoralState& st = koral_state();
    st.first_pass = 1;

    // Screen services of the interactive phase join here, before the
    // command line: the shadow option of the default window options and the
    // mouse detection. The batch phase needs neither.

    st.program_name = init_prog_name();

    if (do_args(argc, argv) == ARGS_USAGE) return finish();

    // The interactive phase (passes of the entry screen, each opening the
    // dictionary with check_indexes(st.pending_rebuild)) runs here once it
    // exists; until then the program ends after its command line.

    return finish();
}
