// The start-up and end of the report program.
#pragma once

// Sets up screen, printer, device and dictionary, runs the selection screen
// and starts koral when it is left; returns only through the fatal paths.
int kor_lst_run();
