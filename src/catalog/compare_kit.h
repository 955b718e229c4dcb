// Kit helpers of the comparison module: the kit's error handler held off
// for a while, and a table opened for reading, or taken as it stands when
// someone else has it open.
#pragma once

#include <string>
#include <vector>

#include "kit/kit.h"
#include "catalog/compare.h"

// The module's state: the last kit error recorded while quiet.
struct CompareState {
    std::string last_error;
};
CompareState& compare_state();
void compare_reset();

// While alive, kit errors are recorded here instead of being shown; the
// handler found is put back at the end.
class QuietKit {
public:
    QuietKit();
    ~QuietKit();
    QuietKit(const QuietKit&) = delete;
    QuietKit& operator=(const QuietKit&) = delete;
    // The last error text recorded ("" = none) and its clearing.
    static std::string last_error();
    static void clear();
private:
    KitErrorHandler saved_;
};

// A table made current for reading. When it was open already, its current
// table, controlling index and record are restored at the end and it stays
// open; otherwise it is closed again.
class ReadTable {
public:
    ~ReadTable();
    // Opens path; false when the kit cannot (the error is recorded).
    bool open(const std::string& path);
private:
    int ref_ = -1;
    bool was_open_ = false;
    int previous_current_ = -1;
    int previous_index_ = -1;
    long previous_recno_ = 0;
};

// The fields of the current table's header, names trimmed, types in upper case.
std::vector<CompareField> compare_table_fields();

// The dictionary's own files, which are no tables of the dictionary.
bool compare_reserved(const std::string& file);
