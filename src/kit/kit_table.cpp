// Opening, selecting and closing tables: references, the current table, and
// the identity of a table file (the same file under two spellings is one
// table).
#include "kit/kit_state.h"

#include "platform/files.h"
#include "platform/mounts.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>

namespace kit {

// realpath follows symbolic links, so a link and its target compare equal. It fails for a file
// that does not exist, and the path then stands for itself.
std::string canonical(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

namespace {

// The open table whose file's canonical path is real, or -1.
int find_open_real(const std::string& real) {
    State& s = state();
    for (int i = 0; i < kMaxTables; ++i)
        if (s.tables[i].open && s.tables[i].real == real) return i;
    return -1;
}

}  // namespace

// The open table whose file is path, or -1.
int find_open(const std::string& path) { return find_open_real(canonical(path)); }

std::string table_path(const char* name) {
    return plat::resolve(kit_name_ext(name ? name : "", ".DBF"));
}

}  // namespace kit

using namespace kit;

int kit_use(const char* name) { return use_table(name, false); }

int kit::use_table(const char* name, bool quiet_missing) {
    if (!name || !*name) return fail(KIT_E_OPEN, "use (no name)");
    std::string path = table_path(name);
    State& s = state();
    std::string real = canonical(path);
    int ref = find_open_real(real);
    if (ref >= 0) {
        s.current = ref;
        return ref;
    }
    for (ref = 0; ref < kMaxTables && s.tables[ref].open; ++ref) {}
    if (ref == kMaxTables) return fail(KIT_E_TOO_MANY, "use " + path);
    Table& t = s.tables[ref];
    if (open_table_file(t, path, quiet_missing) != 0) {
        t = Table();
        return -1;
    }
    open_memo_file(t);
    // The mount the table is on: told once when its locks stay here.
    plat::mount_note_table(path);
    // A name that did not resolve before the open (the file came meanwhile)
    // is resolved again.
    t.real = real != path ? std::move(real) : canonical(path);
    t.open = true;
    s.current = ref;
    // A freshly opened table stands on its first record.
    if (t.count > 0) {
        if (load_record(t, 1) != 0) set_where(t, PAST_LAST);
    } else {
        set_where(t, PAST_LAST);
    }
    return ref;
}

int kit_ref(const char* name) {
    if (!name || !*name) return -1;
    return find_open(table_path(name));
}

// Returns the table that was current before, and -1 as ref only asks for it. With 2 current,
// selecting 5 returns 2; with none current, it returns 5.
int kit_select(int ref) {
    State& s = state();
    int previous = table_at(s.current) ? s.current : -1;
    if (ref == -1) return previous;
    if (!table_at(ref)) return fail(KIT_E_NO_TABLE, "select " + std::to_string(ref));
    s.current = ref;
    return previous >= 0 ? previous : ref;
}

int kit_close(int ref) {
    Table* t = table_at(ref);
    if (!t) return fail(KIT_E_NO_TABLE, "close " + std::to_string(ref));
    // Both closes work from the fields of the Table, so they come before the reset.
    index_close_table(*t);
    close_table_file(*t);
    *t = Table();
    if (state().current == ref) state().current = -1;
    return 0;
}

int kit_close_all() {
    for (int i = 0; i < kMaxTables; ++i)
        if (table_at(i)) kit_close(i);
    state().current = -1;
    return 0;
}

// Returns 0 when dropped, -2 when another handle has the table open, -1 on an error. The list in
// also ends with a null pointer and may itself be null.
int kit_drop(const char* name, const char* const* also) {
    if (!name || !*name) return fail(KIT_E_NO_FILE, "drop (no name)");
    std::string path = table_path(name);
    if (find_open(path) >= 0) return fail(KIT_E_IS_OPEN, "drop " + path);
    // Opened for writing because a write lock needs a writable descriptor. O_NOFOLLOW refuses a
    // path whose last part is a symbolic link.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail(errno == ENOENT ? KIT_E_NO_FILE : KIT_E_OPEN, "drop " + path);
    // One attempt without waiting; the lock is kept until the files are gone.
    int r = lock_try(fd, LK_WRITE, kOpenLockByte, 1);
    if (r != 0) {
        ::close(fd);
        if (r == 1) {
            note(KIT_E_IN_USE);
            return -2;
        }
        return fail(KIT_E_OPEN, "drop " + path);
    }
    int result = 0;
    auto remove = [&](const std::string& file) {
        std::string real = plat::resolve(file);
        // A file already missing counts as removed. Only the first failure is reported, and the
        // remaining companion files are still tried.
        if (::unlink(real.c_str()) != 0 && errno != ENOENT && result == 0)
            result = fail(KIT_E_WRITE, "drop " + real);
    };
    for (const char* const* a = also; a && *a; ++a) remove(*a);
    remove(memo_name(path));
    // The table last: while it has its name, a failure above leaves a
    // dictionary that opens.
    if (result == 0) remove(path);
    ::close(fd);   // the exclusive open goes with it
    return result;
}

int kit_record_length() {
    Table* t = current_table("record length");
    return t ? static_cast<int>(t->rl) : -1;
}
