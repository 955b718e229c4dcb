// The table of dbfkit's commands, in the order of the usage text.
#include "dbfkit/command.h"

const CommandEntry* const dbfkit_commands[] = {
    &info_command, &list_command, &index_command, &check_command, &pack_command,
    &csv_command,  &sql_command,  &compare_command, &xref_command, &html_command,
    nullptr,
};
