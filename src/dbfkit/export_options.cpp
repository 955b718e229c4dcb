// The options of the commands that read text: --encoding and --strict of
// info, list, csv and sql, csv --deleted, sql --dialect and sql --dictionary.
#include <cstring>

#include "platform/codepage.h"
#include "dbfkit/tool.h"

namespace {

// The value of --NAME VALUE or --NAME=VALUE at argv[i]: 1 taken, 0 not that
// option, -1 missing.
int option_value(const char* name, int argc, char** argv, int& i, std::string& value) {
    std::string a = argv[i], flag = std::string("--") + name;
    if (a == flag) {
        if (i + 1 >= argc) return -1;
        value = argv[++i];
        return 1;
    }
    if (a.rfind(flag + "=", 0) == 0) {
        value = a.substr(flag.size() + 1);
        return 1;
    }
    return 0;
}

bool reads_text(const char* command) {
    for (const char* c : {"info", "list", "csv", "sql"})
        if (std::strcmp(command, c) == 0) return true;
    return false;
}

}  // namespace

int export_option(const char* command, int argc, char** argv, int& i, Args& args,
                  std::string& problem) {
    std::string a = argv[i];
    if (reads_text(command)) {
        if (a == "--strict") {
            args.strict = true;
            return 1;
        }
        std::string name;
        if (int got = option_value("encoding", argc, argv, i, name)) {
            if (got < 0) {
                problem = "--encoding needs the name of a code page, such as 866, 1251 or utf-8";
                return -1;
            }
            if (!plat::codepage_named(name)) {
                problem = "unknown code page \"" + printable(name) + "\" for --encoding (437, 850, 852, 866, 1250, "
                          "1251, 1252, ..., macintosh, utf-8)";
                return -1;
            }
            args.encoding = name;
            return 1;
        }
    }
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
    int got = option_value("dialect", argc, argv, i, value);
    if (got == 0) return 0;
    if (got < 0) {
        problem = "--dialect needs sqlite or postgresql";
        return -1;
    }
    if (value != "sqlite" && value != "postgresql") {
        problem = "unknown dialect \"" + printable(value) + "\" (sqlite or postgresql)";
        return -1;
    }
    args.dialect = value;
    return 1;
}
