// koral: the dictionary program.
#include "platform/files.h"
#include "dict/koral_run.h"

int main(int argc, char** argv) {
    plat::set_argv0(argv[0]);
    return koral_run(argc, argv);
}
