// kor_lst: the structure report program.
#include "platform/file_size_signal.h"
#include "platform/files.h"
#include "report/kor_lst_run.h"

int main(int, char** argv) {
    plat::set_argv0(argv[0]);
    plat::catch_file_size_signal();
    return kor_lst_run();
}
