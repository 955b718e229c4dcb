// dbfkit: runs one command of the dBASE-file kit on a table from the command
// line, with plain text output and an exit code (0 done, 1 failed, 2 usage).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error_words.h"
#include "platform/file_size_signal.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"

namespace {

// rc, unless standard output could not be written (a full disk, a closed
// pipe): that is a failure.
int flushed(int rc) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (const char* cause = plat::space_error_words(errno))
            std::fprintf(stderr, "dbfkit: cannot write the output (%s)\n", cause);
        else
            std::fprintf(stderr, "dbfkit: cannot write the output\n");
        return EXIT_FAIL;
    }
    return rc;
}

int usage(const char* problem) {
    if (problem) std::fprintf(stderr, "dbfkit: %s\n", problem);
    std::fputs(usage_text().c_str(), problem ? stderr : stdout);
    return problem ? EXIT_USAGE : flushed(EXIT_OK);
}

}  // namespace

int main(int argc, char** argv) {
    // A table, index or export written past the file size limit fails as
    // a write error, never half-written by a killed process.
    plat::catch_file_size_signal();
    if (argc < 2) return usage("no command given");
    std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") return usage(nullptr);
    if (name == "--version") {
        std::printf("dbfkit (koral) %s\n", KORAL_VERSION);
        return flushed(EXIT_OK);
    }
    const CommandEntry* cmd = find_command(name);
    if (!cmd) {
        std::string problem = "unknown command \"" + printable(name) + "\"";
        return usage(problem.c_str());
    }
    Args args;
    const std::string problem = parse_command_line(*cmd, argc, argv, args);
    if (!problem.empty()) return usage(problem.c_str());
    install_error_handler();
    // Only pack changes the files it is given: the other commands show
    // them as they are, an index left behind included.
    kit_set_index_repair(name == "pack");
    int rc = cmd->run(args);
    for (const std::string& notice : kit_take_notices()) std::fprintf(stderr, "dbfkit: %s\n", printable(notice).c_str());
    kit_close_all();
    return flushed(rc);
}
