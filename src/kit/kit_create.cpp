// Creating a table: the field list brought within the dBASE III PLUS limits,
// the header written exactly (HL = 33 + 32n, reserved bytes zero, 0x1A end
// marker), an empty memo file for M fields; the files are written beside
// their final names and given them only when complete (replacing the old
// ones in one step, or, with safety on, only when the name is free).
#include "kit/kit_state.h"

#include "platform/files.h"
#include "platform/newfile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

std::string canonical(const std::string& path);
int find_open(const std::string& path);

namespace {

// The field list as it will be written, or false after reporting why it
// cannot make a valid table.
bool normalise(int count, const KitFieldDef* defs, std::vector<Field>& out) {
    const KitFieldList list = kit_check_fields(count, defs);
    if (list.problem != KIT_FIELDS_OK) {
        fail(KIT_E_STRUCTURE, "create: " + kit_fields_problem_text(list));
        return false;
    }
    int offset = 1;
    for (const KitFieldDef& d : list.fields) {
        Field f;
        f.name.assign(d.name, strnlen(d.name, sizeof d.name));
        f.type = d.type;
        f.width = d.width;
        f.decimals = d.decimals;
        f.offset = offset;
        offset += f.width;
        out.push_back(f);
    }
    return true;
}

std::vector<uint8_t> header_bytes(const std::vector<Field>& fields, bool memo) {
    size_t n = fields.size();
    uint32_t hl = static_cast<uint32_t>(33 + 32 * n);
    uint32_t rl = 1;
    for (const Field& f : fields) rl += static_cast<uint32_t>(f.width);
    std::vector<uint8_t> h(hl + 1, 0);
    h[0] = memo ? 0x83 : 0x03;
    today_bytes(&h[1]);
    // count 0 (bytes 4-7 stay zero)
    h[8] = uint8_t(hl);
    h[9] = uint8_t(hl >> 8);
    h[10] = uint8_t(rl);
    h[11] = uint8_t(rl >> 8);
    h[29] = state().new_codepage_id;   // the code page of the text
    for (size_t i = 0; i < n; ++i) {
        uint8_t* d = &h[32 + 32 * i];
        std::memcpy(d, fields[i].name.data(), fields[i].name.size());
        d[11] = static_cast<uint8_t>(fields[i].type);
        d[16] = static_cast<uint8_t>(fields[i].width);
        d[17] = static_cast<uint8_t>(fields[i].decimals);
    }
    h[hl - 1] = 0x0D;
    h[hl] = 0x1A;   // an empty table: the header and the end marker
    return h;
}

}  // namespace

namespace {

// Writes bytes to a new file beside path, not yet named. 0, or -1 with
// errno set.
int write_beside(const std::string& path, const std::vector<uint8_t>& bytes, plat::NewFile& out) {
    if (plat::new_file_open(out, path) != 0) return -1;
    if (!write_full(out.fd, bytes.data(), bytes.size(), 0)) {
        int e = errno ? errno : EIO;
        plat::new_file_discard(out);
        errno = e;
        return -1;
    }
    return 0;
}

}  // namespace

}  // namespace kit

using namespace kit;

namespace kit {

// kit_create's work; with quiet_exists a file that exists (or appears while
// this one is written) gives KIT_E_EXISTS recorded but not shown.
int create_table(const char* name, int count, const KitFieldDef* fields, int safety, bool quiet_exists) {
    if (!name || !*name) return fail(KIT_E_STRUCTURE, "create (no name)");
    std::vector<Field> list;
    if (!normalise(count, fields, list)) return -1;
    std::string path = table_path(name);
    auto exists = [&](const std::string& what) {
        if (!quiet_exists) return fail(KIT_E_EXISTS, "create " + what);
        note(KIT_E_EXISTS);
        return -1;
    };
    int open_ref = find_open(path);
    if (safety) {
        if (open_ref >= 0) return fail(KIT_E_IS_OPEN, "create " + path);
        if (plat::exists(path)) return exists(path);
    } else if (open_ref >= 0) {
        kit_close(open_ref);   // our own handle goes; the file is replaced below
    }
    // Replacing a table another handle has open would leave that handle on a
    // file nobody sees.
    if (!safety && open_lock_held(path) == 1) return fail(KIT_E_IN_USE, "create " + path);
    // Only a file can be replaced (a directory of that name would make the
    // last rename fail after the memo file had been replaced).
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return fail(KIT_E_OPEN, "create " + path + " (not a file)");
    bool memo = false;
    for (const Field& f : list) memo = memo || f.type == 'M';
    std::string dbt;
    plat::NewFile dbt_file, dbf_file;
    if (memo) {
        dbt = memo_name(path);
        if (safety && plat::exists(dbt)) return exists(dbt);
        std::vector<uint8_t> empty(512, 0);
        empty[0] = 1;
        empty[16] = 0x03;
        if (write_beside(dbt, empty, dbt_file) != 0) return fail(KIT_E_WRITE, "create " + dbt);
    }
    // Both files are written in full before either takes its name: a table
    // that cannot be written leaves the old files as they were.
    if (write_beside(path, header_bytes(list, memo), dbf_file) != 0) {
        int e = errno;
        return fail(e == ENOENT ? KIT_E_MISSING : e == EACCES ? KIT_E_OPEN : KIT_E_WRITE, "create " + path);
    }
    // The memo file first: a table that says 0x83 always has one. With
    // safety on neither name is replaced: of several processes creating the
    // same table at once exactly one succeeds, and the others find the
    // files it made.
    const bool replace = !safety;
    if (memo && plat::new_file_publish(dbt_file, dbt, replace) != 0) {
        if (errno == EEXIST) return exists(dbt);
        return fail(KIT_E_WRITE, "create " + dbt);
    }
    if (plat::new_file_publish(dbf_file, path, replace) != 0) {
        int e = errno;
        if (memo && safety) unlink(dbt.c_str());   // ours, published just now
        if (e == EEXIST) return exists(path);
        return fail(KIT_E_WRITE, "create " + path);
    }
    return kit_use(path.c_str());
}

}  // namespace kit

int kit_create(const char* name, int count, const KitFieldDef* fields, int safety) {
    return create_table(name, count, fields, safety, false);
}

int kit_use_or_create(const char* name, int count, const KitFieldDef* fields) {
    if (!name || !*name) return fail(KIT_E_OPEN, "use (no name)");
    // Another process may create the table between the look and the
    // creation (its memo file may already have its name while the table
    // has not yet), or delete it (an emptying) between the look and the
    // open: then the look is made again after a short pause.
    // The other's files are synced to disk before they get their names,
    // which may take a while on a busy disk: up to about ten seconds.
    long pause_ns = 2000000L;   // 2 ms, doubling up to 100 ms
    for (long waited_ns = 0; waited_ns < 10000000000L; waited_ns += pause_ns) {
        if (waited_ns > 0) {
            struct timespec pause{0, pause_ns};
            nanosleep(&pause, nullptr);
            if (pause_ns < 100000000L) pause_ns *= 2;
        }
        if (plat::exists(table_path(name))) {
            int ref = use_table(name, true);
            if (ref >= 0 || kit_error() != KIT_E_NO_FILE) return ref;
            continue;
        }
        int ref = create_table(name, count, fields, 1, true);
        if (ref >= 0 || kit_error() != KIT_E_EXISTS) return ref;
    }
    return kit_use(name);
}
