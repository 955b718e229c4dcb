// Starting another program in place of the running one: the argument list,
// the release of files and screen, and the exec of the program file.
#include "records/chain.h"

#include "records/chain_screen.h"
#include "screen/msgbox.h"
#include "util/fatal.h"
#include "platform/files.h"
#include "platform/plainkey.h"
#include "platform/spawn.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <string>

namespace {

// The program file: the name as given, or without a DOS ".COM"/".EXE"
// extension, since the programs here carry none.
std::string program_file(const std::string& name) {
    std::string path = plat::find_program(name);
    if (!path.empty() || name.size() <= 4) return path;
    const std::string ext = name.substr(name.size() - 4);
    if (strcasecmp(ext.c_str(), ".EXE") == 0 || strcasecmp(ext.c_str(), ".COM") == 0)
        path = plat::find_program(name.substr(0, name.size() - 4));
    return path;
}

}  // namespace

void chain(const char* program, ...) {
    // The program name, then the arguments up to and including the null
    // pointer, at most CHAIN_ARGS pointers.
    std::array<const char*, CHAIN_ARGS> args{};
    args[0] = program;
    if (program) {
        va_list ap;
        va_start(ap, program);
        int n = 1;
        bool ended = false;
        while (n < CHAIN_ARGS && !ended) {
            args[size_t(n)] = va_arg(ap, const char*);
            ended = args[size_t(n)] == nullptr;
            ++n;
        }
        va_end(ap);
        if (!ended) {
            msg_box("var arg overflow in chain()...");
            args[CHAIN_ARGS - 1] = nullptr;
        }
    }

    chain_release();
    if (!program || !*program) {
        chain_end_screen(true);
        std::exit(0);
    }
    chain_end_screen(false);
    run_exit_hook();
    std::fflush(nullptr);

    const std::string path = program_file(program);
    if (!path.empty()) plat::exec_program(path, args.data());

    std::fprintf(stderr, "\nError EXECing %s\n", program);
    std::fputs("\nPress Return ", stderr);
    std::fflush(stderr);
    plat::wait_plain_key();
    std::exit(1);
}
