// kor_lst: the structure report program.
#include "platform/file_size_signal.h"
#include "platform/files.h"
#include "records/chain_marker.h"
#include "report/kor_lst_run.h"

#include <cstring>

int main(int argc, char** argv) {
    plat::set_argv0(argv[0]);
    plat::catch_file_size_signal();
    const bool from_koral = argc > 1 && std::strcmp(argv[1], FROM_KORAL_ARG) == 0;
    return kor_lst_run(from_koral);
}
