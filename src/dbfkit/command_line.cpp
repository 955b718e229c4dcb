// The command line of dbfkit checked against the table of commands, and
// the usage text made from it.
#include "dbfkit/command.h"

#include <cstring>

namespace {

const char usage_trailer[] =
    "info, list, csv and sql read text in the table's code page (.cpg file, code-page\n"
    "byte, KORAL_CODEPAGE, else 437); --encoding NAME sets it (866, 1251, utf-8, ...),\n"
    "--strict fails on bytes the page has no character for.\n"
    "Default extensions: .DBF for tables, .NDX for indexes.\n"
    "Exit code: 0 done, 1 failed (or check found problems), 2 bad command line.\n"
    "dbfkit --help prints this text, dbfkit --version the version.\n";

// The option of cmd that argv[i] names, with where its value is when it
// came as "--name=VALUE"; nullptr when none.
const OptionEntry* option_named(const CommandEntry& cmd, const std::string& a, std::string& inline_value,
                                bool& has_inline) {
    // On a match, an argument without "=" leaves inline_value untouched, so the caller must look
    // at has_inline before it uses the value.
    has_inline = false;
    // The test of o itself lets a command have a null options list.
    for (const OptionEntry* o = cmd.options; o && o->name; ++o) {
        for (const char* spelling : {o->name, o->alias}) {
            if (!spelling) continue;
            if (a == spelling) return o;
            const std::string prefix = std::string(spelling) + "=";
            // Only a long spelling of an option with a value may carry "=". "--encoding=866" gives
            // "866", while "--strict=1" and "-o=site" match nothing here and end up reported as
            // unknown options.
            if (o->value && std::strncmp(spelling, "--", 2) == 0 && a.rfind(prefix, 0) == 0) {
                inline_value = a.substr(prefix.size());
                has_inline = true;
                return o;
            }
        }
    }
    return nullptr;
}

}  // namespace

const CommandEntry* find_command(const std::string& name) {
    // The walk relies on the nullptr that ends the table; names are compared exactly, case
    // included.
    for (const CommandEntry* const* c = dbfkit_commands; *c; ++c)
        if (name == (*c)->name) return *c;
    return nullptr;
}

// Each usage string is cut at its newlines, and the last line needs none. "usage:" goes only
// before the very first line, which is known by out still being empty.
std::string usage_text() {
    std::string out;
    for (const CommandEntry* const* c = dbfkit_commands; *c; ++c) {
        const char* line = (*c)->usage;
        while (*line) {
            const char* end = std::strchr(line, '\n');
            const size_t n = end ? size_t(end - line) : std::strlen(line);
            // A line that goes on describing the one above is indented.
            if (line[0] == ' ') out.append("       ");
            else out.append(out.empty() ? "usage: dbfkit " : "       dbfkit ");
            out.append(line, n).append("\n");
            // Steps past the newline when there was one; otherwise line lands on the terminating
            // NUL and the loop ends.
            line += n + (end ? 1 : 0);
        }
    }
    return out + usage_trailer;
}

// Stops at the first mistake, so args may be partly filled when the result is not "". A repeated
// option with a value keeps the last one.
std::string parse_command_line(const CommandEntry& cmd, int argc, char** argv, Args& args) {
    bool options = true;   // "--" ends the options
    // argv[0] is the program and argv[1] the command name.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (options && a == "--") {
            options = false;
            continue;
        }
        std::string value;
        bool has_inline = false;
        // After "--" no option is looked up, so a file named "--strict" can still be given as an
        // operand.
        const OptionEntry* o = options ? option_named(cmd, a, value, has_inline) : nullptr;
        if (o && o->flag) {
            args.*(o->flag) = true;
        } else if (o) {
            if (!has_inline) {
                if (i + 1 >= argc) return a + " needs " + o->needs;
                // The next argument is taken whatever it looks like, even if it starts with "-",
                // and the increment keeps it from being read again as an operand.
                value = argv[++i];
            }
            // Catches both "--output=" and an empty separate argument.
            if (value.empty()) return std::string(o->name) + " needs " + o->needs;
            if (o->check) {
                const std::string wrong = o->check(value);
                if (!wrong.empty()) return wrong;
            }
            args.*(o->value) = value;
        } else if (options && a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here: it is too short and counts as an operand.
            return "unknown option \"" + printable(a) + "\" for " + cmd.name;
        } else {
            args.operands.push_back(a);
        }
    }
    const int n = static_cast<int>(args.operands.size());
    if (n < cmd.min_operands || (cmd.max_operands >= 0 && n > cmd.max_operands))
        return std::string("wrong number of operands for ") + cmd.name;
    return "";
}
