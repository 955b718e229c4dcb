// Error reporting of the kit: the last error number, the texts, the
// replaceable handler (a line on standard error by default), the settings
// and the reset of the whole kit.
#include "kit/kit_state.h"
#include "kit/ndx/ndx.h"

#include <cerrno>
#include <cstdio>

#include "platform/error_words.h"
#include "platform/plainkey.h"

namespace kit {

State& state() {
    static State s;
    return s;
}

namespace {

// Before any screen exists the error is a line on standard error, and the
// user acknowledges it with a key (a script's standard input is read instead,
// and its end never blocks).
void default_handler(int number, const char* text) {
    std::fprintf(stderr, "dBASE kit error %d: %s\n", number, text);
    std::fflush(stderr);
    plat::wait_plain_key();
}

}  // namespace

int fail(int number, const std::string& text) {
    // A lock lost under the table, or the cause the failed write left in
    // errno: a full disk or the file size limit is named, so that the user
    // knows what to mend.
    const int e = errno;
    const std::string lost = lost_lock_text(number, e);
    const char* cause = number == KIT_E_WRITE || number == KIT_E_MEMO ? plat::space_error_words(e) : nullptr;
    State& s = state();
    s.last_error = number;
    const std::string why = lost.empty() ? std::string(kit_error_text(number)) : lost;
    std::string line = text.empty() ? why : text + ": " + why;
    if (cause && lost.empty()) line = line + " (" + cause + ")";
    (s.handler ? s.handler : default_handler)(number, line.c_str());
    return -1;
}

void note(int number) { state().last_error = number; }

Table* table_at(int ref) {
    State& s = state();
    if (ref < 0 || ref >= kMaxTables || !s.tables[ref].open) return nullptr;
    return &s.tables[ref];
}

int ref_of(const Table* t) {
    return static_cast<int>(t - state().tables.data());
}

Table* current_table(const char* op) {
    Table* t = table_at(state().current);
    if (!t) fail(KIT_E_NO_TABLE, op);
    return t;
}

}  // namespace kit

using namespace kit;

int kit_error() { return state().last_error; }

const char* kit_error_text(int number) {
    switch (number) {
    case KIT_OK: return "no error";
    case KIT_E_NO_TABLE: return "table not open";
    case KIT_E_NO_INDEX: return "index not open";
    case KIT_E_OPEN: return "open failed";
    case KIT_E_NO_FILE: return "file not found";
    case KIT_E_MISSING: return "read or create failed on a missing file";
    case KIT_E_NO_KEY: return "key not found";
    case KIT_E_RECNO: return "record number out of range";
    case KIT_E_LOCKED: return "locked by another user";
    case KIT_E_NOT_LOCKED: return "record not locked";
    case KIT_E_READ: return "read error";
    case KIT_E_WRITE: return "write error";
    case KIT_E_CORRUPT: return "not a dBASE file, or a damaged one";
    case KIT_E_EXISTS: return "file already exists";
    case KIT_E_IS_OPEN: return "table is open";
    case KIT_E_STRUCTURE: return "invalid field list";
    case KIT_E_EXPR: return "invalid index expression";
    case KIT_E_FIELD: return "no such field, or wrong field type";
    case KIT_E_UNIQUE: return "key already in a unique index";
    case KIT_E_TOO_MANY: return "too many open files";
    case KIT_E_READ_ONLY: return "table is read-only";
    case KIT_E_IN_USE: return "table in use by another";
    case KIT_E_MEMO: return "memo read or write failure";
    case KIT_E_NO_MEMORY: return "out of memory";
    case KIT_E_NO_NUMBER: return "no number left for the field";
    default: return "unknown error";
    }
}

void kit_set_error_handler(KitErrorHandler handler) { state().handler = handler; }

KitErrorHandler kit_error_handler() { return state().handler; }

void kit_set_unique_errors(bool on) { state().unique_errors = on; }

bool kit_unique_errors() { return state().unique_errors; }

void kit_reset() {
    kit_close_all();
    index_reset();
    ndx::reset();
    state() = State{};
}
