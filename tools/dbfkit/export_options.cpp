// The options of the export commands: csv --deleted, sql --dialect and
// sql --dictionary.
#include <cstring>

#include "tool.h"

// Takes one option of an export command and stores it in args. It returns 1 when the option was
// taken, 0 when it is not one of this command's, and -1 with problem set. For "--dialect x" it
// moves i on to the value, so the caller continues after it.
int export_option(const char* command, int argc, char** argv, int& i, Args& args,
                  std::string& problem) {
    std::string a = argv[i];
    if (std::strcmp(command, "csv") == 0 && a == "--deleted") {
        args.deleted = true;
        return 1;
    }
    if (std::strcmp(command, "sql") != 0) return 0;
    if (a == "--dictionary") {
        args.dictionary = true;
        return 1;
    }
    std::string value;
    if (a == "--dialect") {
        if (i + 1 >= argc) {
            problem = "--dialect needs sqlite or postgresql";
            return -1;
        }
        value = argv[++i];
    } else if (a.rfind("--dialect=", 0) == 0) {
        // The prefix "--dialect=" is 10 characters long.
        value = a.substr(10);
    } else {
        return 0;
    }
    if (value != "sqlite" && value != "postgresql") {
        problem = "unknown dialect \"" + printable(value) + "\" (sqlite or postgresql)";
        return -1;
    }
    args.dialect = value;
    return 1;
}
