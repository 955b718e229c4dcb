// koral: the dictionary program.
#include "files.h"
#include "koral_run.h"

int main(int argc, char** argv) {
    plat::set_argv0(argv[0]);
    return koral_run(argc, argv);
}
