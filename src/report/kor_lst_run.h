// The start-up and end of the report program.
#pragma once

// Sets up screen, printer, device and dictionary, runs the selection screen
// and, when it is left, starts koral again (from_koral: koral started this
// run) or ends with exit code 0. Without a dictionary, started from a
// shell, it ends with exit code 1 and creates nothing.
int kor_lst_run(bool from_koral);
