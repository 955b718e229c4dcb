// koral: the dictionary program.
#include "platform/file_size_signal.h"
#include "platform/files.h"
#include "dict/koral_run.h"

// Platform set-up comes before koral_run, whose result becomes the process's exit code.
int main(int argc, char** argv) {
    plat::set_argv0(argv[0]);
    plat::catch_file_size_signal();
    return koral_run(argc, argv);
}
