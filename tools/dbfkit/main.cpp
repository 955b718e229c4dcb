// dbfkit: runs one command of the dBASE-file kit on a table from the command
// line, with plain text output and an exit code (0 done, 1 failed, 2 usage).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error_words.h"
#include "platform/file_size_signal.h"
#include "tool.h"

namespace {

// Looks up argv[1] in a fixed table of commands, gathers the other words into an Args and runs the
// matching function. Each word is offered first to the option parsers, which set fields of Args,
// and what is left becomes an operand. The operand count is checked before the run, so a command
// can index the operands its table row guarantees. The kit's error handler and repair switch are
// set before the command runs; its notices are printed and its files closed afterwards. Standard
// output is flushed last, because a failed write replaces the command's own result.
struct Command {
    const char* name;
    int min_args;   // operands after the command name
    int max_args;   // -1 = any number
    bool takes_unique;
    int (*run)(const Args& args);
};

// The limits count operands only: in "html -o out DIR" the option and its value are consumed by
// the parser, leaving one. cmd_list relies on its minimum of 1 when it reads operands[0]
// unchecked.
const Command commands[] = {
    {"info", 1, 1, false, cmd_info},
    {"list", 1, 2, false, cmd_list},
    {"index", 3, 3, true, cmd_index},
    {"check", 2, -1, false, cmd_check},
    {"pack", 1, -1, false, cmd_pack},
    {"csv", 1, 1, false, cmd_csv},
    {"sql", 1, -1, false, cmd_sql},
    {"compare", 0, 1, false, cmd_compare},
    {"xref", 0, 1, false, cmd_xref},
    {"html", 0, 1, false, cmd_html},
};

const char usage_text[] =
    "usage: dbfkit info TABLE              header, code page and field list\n"
    "       dbfkit list TABLE [INDEX]      records, in index order when an index is named\n"
    "       dbfkit index TABLE INDEX EXPR [--unique]\n"
    "                                      create an index on the key expression\n"
    "       dbfkit check TABLE INDEX...    verify each index against the table\n"
    "       dbfkit pack TABLE [INDEX...]   remove deleted records, rebuild the indexes\n"
    "       dbfkit csv [--deleted] TABLE   records as CSV in UTF-8 (--deleted: all)\n"
    "       dbfkit sql [--dialect sqlite|postgresql] TABLE...\n"
    "                                      CREATE TABLE and INSERTs in one transaction\n"
    "       dbfkit sql [--dialect D] --dictionary NAME...\n"
    "                                      CREATE TABLE from the dictionary entries\n"
    "       dbfkit compare [DIR]           the dictionary against the tables of DIR\n"
    "                                      (exit 0 agree, 1 differ, 2 error)\n"
    "       dbfkit xref [--dictionary] [DIR]\n"
    "                                      where each field name of DIR's tables is used\n"
    "                                      (--dictionary: of the dictionary's entries);\n"
    "                                      exit 0 every shared name agrees, 1 some differ\n"
    "       dbfkit html [-o OUTDIR] [DIR]  the dictionary and tables of DIR as web pages\n"
    "                                      in OUTDIR (default: html)\n"
    "info, list, csv and sql read text in the table's code page (.cpg file, code-page\n"
    "byte, KORAL_CODEPAGE, else 437); --encoding NAME sets it (866, 1251, utf-8, ...),\n"
    "--strict fails on bytes the page has no character for.\n"
    "Default extensions: .DBF for tables, .NDX for indexes.\n"
    "Exit code: 0 done, 1 failed (or check found problems), 2 bad command line.\n"
    "dbfkit --help prints this text, dbfkit --version the version.\n";

// rc, unless standard output could not be written (a full disk, a closed
// pipe): that is a failure.
int flushed(int rc) {
    // Cleared so that a value left by some earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    // ferror catches a write that failed earlier, while the command was still printing: the
    // stream's error flag stays set even if this last flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (const char* cause = plat::space_error_words(errno))
            std::fprintf(stderr, "dbfkit: cannot write the output (%s)\n", cause);
        else
            std::fprintf(stderr, "dbfkit: cannot write the output\n");
        return EXIT_FAIL;
    }
    return rc;
}

// A null problem means help was asked for: the text goes to standard output with code 0. Otherwise
// the problem and the text go to standard error with EXIT_USAGE.
int usage(const char* problem) {
    if (problem) std::fprintf(stderr, "dbfkit: %s\n", problem);
    std::fputs(usage_text, problem ? stderr : stdout);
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
    const Command* cmd = nullptr;
    for (const Command& c : commands)
        if (name == c.name) cmd = &c;
    if (!cmd) {
        std::string problem = "unknown command \"" + printable(name) + "\"";
        return usage(problem.c_str());
    }
    Args args;
    std::string option_problem;
    bool options = true;   // "--" ends the options
    // The parsers get i by reference and may move it past a value: for "html -o out", site_option
    // steps i from 2 to 3 and the loop goes on at 4. They return 0 for a word that is not theirs,
    // a positive number when they took it and a negative one with the problem text set.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--unique" && cmd->takes_unique) {
            args.unique = true;
        } else if (int taken = options ? export_option(cmd->name, argc, argv, i, args, option_problem) : 0) {
            if (taken < 0) return usage(option_problem.c_str());
        } else if (int site = options ? site_option(cmd->name, argc, argv, i, args, option_problem) : 0) {
            if (site < 0) return usage(option_problem.c_str());
        } else if (options && a.size() > 1 && a[0] == '-') {
            std::string problem = "unknown option \"" + printable(a) + "\" for " + cmd->name;
            return usage(problem.c_str());
        } else {
            // Also reached by a lone "-", and by words such as "-X" once "--" has been seen.
            args.operands.push_back(a);
        }
    }
    int n = static_cast<int>(args.operands.size());
    if (n < cmd->min_args || (cmd->max_args >= 0 && n > cmd->max_args)) {
        std::string problem = std::string("wrong number of operands for ") + cmd->name;
        return usage(problem.c_str());
    }
    install_error_handler();
    // Only pack changes the files it is given: the other commands show
    // them as they are, an index left behind included.
    kit_set_index_repair(name == "pack");
    int rc = cmd->run(args);
    // Notices go to standard error, so they do not mix with the CSV or SQL text on standard
    // output.
    for (const std::string& notice : kit_take_notices()) std::fprintf(stderr, "dbfkit: %s\n", printable(notice).c_str());
    kit_close_all();
    return flushed(rc);
}
