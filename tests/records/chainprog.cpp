// Test helper for chaining and the command runner, run by the end-to-end
// tests:
//   chainprog echo ARGS...          prints "argv[i]=<arg>" lines and its directory
//   chainprog chain PROG ARGS...    chain(PROG, ARGS..., nullptr)
//   chainprog run TEXT WORDS...     run_cmd(TEXT, WORDS..., nullptr), then prints the
//                                   result and the directory
//   chainprog edit FILE             the editor from ED/EDITOR run on FILE
#include "platform/files.h"
#include "records/chain.h"
#include "util/progname.h"
#include "screen/shell.h"
#include "screen/shell_editor.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

void print_dir() { std::printf("cwd=%s\n", std::filesystem::current_path().c_str()); }

}  // namespace

int main(int argc, char** argv) {
    plat::set_argv0(argv[0]);
    init_prog_name();
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    if (mode == "echo") {
        for (int i = 0; i < argc; ++i) std::printf("argv[%d]=%s\n", i, argv[i]);
        print_dir();
        return 0;
    }
    if (mode == "chain" && argc >= 3) {
        std::array<const char*, 24> a{};
        for (int i = 3; i < argc && i - 3 < int(a.size()) - 1; ++i) a[size_t(i - 3)] = argv[i];
        chain(argv[2], a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
              a[13], a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23]);
    }
    if (mode == "run" && argc >= 3) {
        std::array<const char*, 8> w{};
        for (int i = 3; i < argc && i - 3 < int(w.size()) - 1; ++i) w[size_t(i - 3)] = argv[i];
        const int r = run_cmd(argv[2], w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
        std::fflush(stdout);
        std::printf("result=%d\n", r);
        print_dir();
        return 0;
    }
    if (mode == "edit" && argc == 3) {
        editor_from_env();
        const int r = run_editor(argv[2]);
        std::fflush(stdout);
        std::printf("result=%d\n", r);
        return 0;
    }
    return 2;
}
