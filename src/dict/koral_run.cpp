// The start-up sequence of the dictionary program.
#include "dict/koral_run.h"

#include "dict/cmdline.h"
#include "dict/dict_layout.h"
#include "dict/import.h"
#include "dict/interactive.h"
#include "kit/kit.h"
#include "records/dict_codepage.h"
#include "dict/koral_state.h"
#include "dict/usage.h"
#include "platform/newfile.h"
#include "screen/video.h"
#include "screen/window.h"
#include "util/progname.h"

#include <cstdio>
#include <cstring>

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

// Only "-h", "/h" or "-?" first: the usage alone, whatever the directory holds.
bool asks_usage(int argc, const char* const* argv) {
    if (argc < 2) return false;
    const char* a = argv[1];
    return std::strcmp(a, "-h") == 0 || std::strcmp(a, "/h") == 0 || std::strcmp(a, "-?") == 0;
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
    dict_codepage_setup();

    // A DBFDATA.DBF of other fields is not touched by any of the work.
    if (!asks_usage(argc, argv)) {
        const std::string problem = dict_layout_problem();
        kit_close_all();
        if (!problem.empty()) {
            std::fprintf(stderr, "koral: %s\n", problem.c_str());
            return 1;
        }
    }
    const bool terminal = interactive_terminal();
    if (!terminal && argc < 2) {
        std::fputs("koral: the dictionary screen needs a terminal (standard input and output);"
                   " give tables or @response files to import without one\n", stderr);
        return 1;
    }

    if (do_args(argc, argv) == ARGS_USAGE) return finish();
    // An import that stopped on an error (a failed write, a lost lock)
    // ends the program with exit code 1, so that a script can tell; what
    // it left is checked at the next start.
    if (import_state().stopped) {
        kit_close_all();
        std::fprintf(stderr, "\n\tThe import stopped before its end.\n");
        return 1;
    }

    // The full-screen phase needs a terminal; without one (output to a
    // file or a pipe, as scripts import) the program has done its command
    // line and ends, saying so. The mouse is looked for once the screen is
    // up (run_interactive).
    kit_close_all();
    if (terminal) run_interactive();
    else std::fputs("koral: no terminal: the command line's work is done, the full-screen phase was skipped\n", stderr);

    finish();
    return import_state().stopped ? 1 : 0;
}
