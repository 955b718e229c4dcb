// The main menu of the dictionary program, reached by "Other" on the entry
// screen.
#pragma once

// Runs the menu; 0 keeps the entry screen's pass going, any other value
// ends it so that the dictionary is closed and opened again.
int main_menu();
