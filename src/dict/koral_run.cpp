// The start-up sequence of the dictionary program.
#include "dict/koral_run.h"

#include "dict/cmdline.h"
#include "dict/interactive.h"
#include "kit/kit.h"
#include "dict/koral_state.h"
#include "dict/usage.h"
#include "platform/newfile.h"
#include "screen/video.h"
#include "screen/window.h"
#include "util/progname.h"

namespace {

// The usage screen ends every normal run. Tables the command line left
// open (an emptied dictionary stays open) are closed first, so that their
// files are complete on disk.
int finish() {
    kit_close_all();
    show_usage();
    cursor_shape(CUR_INSERT);
    return 0;
}

}  // namespace

int koral_run(int argc, const char* const* argv) {
    KoralState& st = koral_state();
    st.first_pass = 1;
    // Windows created from now on cast shadows.
    set_shadow_default(true);

    st.program_name = init_prog_name();
    // Copies of tables that a killed Pack or Create was writing.
    plat::remove_stale_temps_in(".");

    if (do_args(argc, argv) == ARGS_USAGE) return finish();

    // The full-screen phase needs a terminal; without one (output to a
    // file or a pipe) the program has done its command line and ends.
    // The mouse is looked for once the screen is up (run_interactive).
    kit_close_all();
    if (interactive_terminal()) run_interactive();

    return finish();
}
