// The commands of dbfkit as one table: each command's file defines its
// entry (name, usage lines, operand counts, options, function), the table
// lists them (commands.cpp), and the usage text and the checking of the
// command line are made from it (command_line.cpp).
#pragma once

#include <string>

#include "dbfkit/tool.h"

// An option of a command: a flag sets a bool of Args, an option with a
// value fills a string of Args ("--name VALUE", "--name=VALUE" for long
// names) after its check.
struct OptionEntry {
    const char* name;             // "--unique", "-o"; nullptr ends a list
    const char* alias;            // another spelling ("--output"), or nullptr
    bool Args::*flag;             // set by a flag
    std::string Args::*value;     // filled by an option with a value
    // "" when the value is good, else what is wrong with it.
    std::string (*check)(const std::string& value);
    const char* needs;            // what a missing value should have been
};

struct CommandEntry {
    const char* name;
    const char* usage;            // its lines of the usage text, each after "dbfkit "
    int min_operands;
    int max_operands;             // -1: any number
    const OptionEntry* options;   // ended by an entry with no name
    int (*run)(const Args& args);
};

// The options shared by the commands that read a table's text.
std::string check_encoding(const std::string& name);
inline constexpr OptionEntry kEncodingOption{"--encoding", nullptr, nullptr, &Args::encoding, check_encoding,
                                             "the name of a code page, such as 866, 1251 or utf-8"};
inline constexpr OptionEntry kStrictOption{"--strict", nullptr, &Args::strict, nullptr, nullptr, nullptr};
inline constexpr OptionEntry kNoMoreOptions{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Each command's entry, defined in its file.
extern const CommandEntry info_command, list_command, index_command, check_command, pack_command,
    csv_command, sql_command, compare_command, xref_command, html_command;

// The commands in the order the usage text gives them; nullptr ends it.
extern const CommandEntry* const dbfkit_commands[];

const CommandEntry* find_command(const std::string& name);
std::string usage_text();
// The operands and options after the command name into args: "" when the
// command line is good, else what is wrong with it.
std::string parse_command_line(const CommandEntry& cmd, int argc, char** argv, Args& args);
