// The usage screen.
#include "dict/usage.h"

#include "dict/koral_state.h"
#include "dict/plain_out.h"
#include "platform/plainscreen.h"

// Clears the plain screen and prints the command line help, taking the program name from the
// shared state, which must be filled in before the call.
void show_usage() {
    plat::clear_plain_screen();
    say_out("\n\tUsage:\t%s  [-i -zap *.dbf @respfile -h /h -?]", koral_state().program_name.c_str());
    // Fixed lines go through "%s", so a percent sign added to one would print as it stands.
    say_out("%s", "\n\n\t\t-i        to reindex.\t");
    say_out("%s", "\n\t\t-zap      to empty the system to restart.\t");
    say_out("%s", "\n\t\t*.dbf     to import all of the local .dbf files.\t");
    say_out("%s", "\n\t\t@afile    to import .dbfs via a response file.\t");
    say_out("%s", "\n\t\t          add a '&' in the leftmost column to void input lines.");
    say_out("%s", "\n\t\t-h /h -?  for this help.  See the manual for more help.\t");
    say_out("\n\tVersion 1.00    Compiled %s.\t\t\t\n", KORAL_COMPILED);
}
