// The operations of the main menu, each a function of its explicit inputs:
// the selected database name and the ways to close and open the dictionary
// that the interactive phase provides. Each returns the menu's result: 0
// keeps the entry screen going, non-zero ends the pass.
#pragma once

#include <string>

// What the operations need from the interactive phase.
struct MenuEnv {
    std::string* selected = nullptr;        // the database selected on the entry screen
    void (*close_dict)() = nullptr;         // closes DBFDATA (file set and kit)
    void (*open_dict)(int pending) = nullptr;   // opens it again (creating it when missing)
    // Program started by Reports, looked for like chain looks for it.
    std::string report_program = "kor_lst";
};

MenuEnv& menu_env_state();
void menu_env_reset();

// Results that end the pass.
inline constexpr int MENU_CHANGED = 2;    // pack or zap changed the dictionary
inline constexpr int MENU_IMPORTED = 15;  // an import added entries

// The dictionary's record count (0 when DBFDATA is not open).
long dict_records();

int op_create(std::string& selected);
int op_reports();
int op_shell();
// Asks, then removes the selected database's entries (excise_entries).
int op_excise(std::string& selected);
// Removes every entry of the database and packs, under the exclusive use
// the caller holds (dict_exclusive ... dict_shared): the number removed.
int excise_entries(const std::string& database);
int op_pack();
int op_zap();
int op_display(const std::string& selected);
int op_import();

// Whether DBFDATA is open through our handle only; when not, shows why the
// operation (named in the message) cannot run and returns false.
bool dict_alone(const char* operation);
// Takes the exclusive open of DBFDATA for an operation that needs it to
// itself, so that the kit works on it in held mode; when another has it
// open, shows why the operation cannot run and returns false. dict_shared
// ends it, with every change on disk.
bool dict_exclusive(const char* operation);
void dict_shared();
