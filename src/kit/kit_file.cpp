// The .DBF file of a table: opening with every check a foreign or damaged
// file needs (nothing is written while opening), the header count, and the
// reading and writing of records with pread/pwrite.
#include "kit/kit_state.h"

#include "platform/files.h"
#include "platform/sync_release.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

bool known_version(uint8_t v) {
    switch (v) {
    case 0x03: case 0x83:                      // dBASE III PLUS, without / with memo
    case 0x8B: case 0x43: case 0x63: case 0xCB: // dBASE IV variants
    case 0xF5: case 0xFB:                      // FoxPro 2.x, early FoxPro family
    case 0x30: case 0x31: case 0x32:           // later FoxPro
    case 0x04: case 0x8C:                      // dBASE level 7
        return true;
    default:
        return false;
    }
}

bool known_type(char c) {
    return c == 'C' || c == 'N' || c == 'F' || c == 'D' || c == 'L' || c == 'M';
}

// Field descriptors of stride `size` from `first`, name `name_len` bytes,
// type/width/decimals at the given offsets, up to a 0x0D or HL. Returns
// an empty text when the descriptors are plausible, else what is wrong with
// them: a table whose header runs past its descriptors, or whose
// descriptors are not descriptors at all (random bytes, record data), must
// not be taken for a structure. Plausible: ended by the 0x0D before HL;
// each name of 1 to name_len bytes up to its first NUL, without control
// characters (bytes from 0x80 are national letters of the table's code
// page); the type a letter (and "0", the null flags of later FoxPro
// tables); a width above 0. Real writers leave garbage after a name's NUL
// and use all of its bytes, so neither counts against a table.
std::string scan_fields(const std::vector<uint8_t>& h, uint32_t hl, uint32_t first, uint32_t size,
                        uint32_t name_len, uint32_t type_at, uint32_t width_at, uint32_t dec_at,
                        bool null_flags, std::vector<Field>& out) {
    bool ended = false;
    for (uint32_t off = first; off < hl && off < h.size(); off += size) {
        if (h[off] == 0x0D) {
            ended = true;
            break;
        }
        if (off + size > hl || off + size > h.size()) break;
        const std::string which = "field " + std::to_string(out.size() + 1);
        Field f;
        const char* p = reinterpret_cast<const char*>(&h[off]);
        f.name.assign(p, strnlen(p, name_len));
        if (f.name.empty()) return which + ": empty name";
        for (unsigned char c : f.name)
            if (c < 0x20 || c == 0x7F) return which + ": control character in the name";
        uint8_t type = h[off + type_at];
        if (!std::isalpha(type) && !(null_flags && type == '0')) return which + ": type is not a letter";
        f.type = static_cast<char>(std::toupper(type));
        f.width = h[off + width_at];
        f.decimals = h[off + dec_at];
        if (f.width == 0) return which + ": width 0";
        out.push_back(f);
    }
    if (!ended) return "the header runs past its field descriptors";
    return "";
}

// Lays the fields out and tells whether 1 + their widths equals rl; a C
// field's decimals byte is taken as the high byte of its width when only
// that makes the lengths agree.
bool lay_out(std::vector<Field>& fields, uint32_t rl) {
    auto total = [&]() {
        long sum = 1;
        for (const Field& f : fields) sum += f.width;
        return sum;
    };
    if (total() != long(rl)) {
        std::vector<Field> wide = fields;
        bool any = false;
        for (Field& f : wide)
            if (f.type == 'C' && f.decimals > 0) {
                f.width += 256 * f.decimals;
                f.decimals = 0;
                any = true;
            }
        if (any) {
            long sum = 1;
            for (const Field& f : wide) sum += f.width;
            if (sum == long(rl)) fields = wide;
        }
    }
    int off = 1;
    for (Field& f : fields) {
        f.offset = off;
        off += f.width;
    }
    return total() == long(rl);
}

// Bytes a writer may leave between the descriptors' 0x0D and the header
// length: a padding byte, or the 263-byte backlink of Visual FoxPro.
constexpr uint32_t kHeaderTailMax = 264;

// Whether the header length fits the field descriptors that end at `end`
// (just past their 0x0D): a short tail, or a longer one of padding (NUL,
// blank, 0x0D, 0x1A) only.
// Record data there means a wrong header length, with every record read at
// it garbage.
bool header_length_fits(const std::vector<uint8_t>& h, uint32_t end, uint32_t hl) {
    if (hl < end) return false;
    if (hl - end <= kHeaderTailMax) return true;
    for (uint32_t i = end; i < hl && i < h.size(); ++i)
        if (h[i] != 0x00 && h[i] != 0x0D && h[i] != 0x1A && h[i] != ' ') return false;
    return true;
}

int open_checked(Table& t, const std::string& path, bool& retry, bool quiet_missing) {
    retry = false;
    t.read_only = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        t.read_only = true;
    }
    if (fd < 0 && errno == ENOENT && quiet_missing) {
        note(KIT_E_NO_FILE);
        return -1;
    }
    if (fd < 0) return fail(errno == EMFILE || errno == ENFILE ? KIT_E_TOO_MANY
                              : errno == ENOENT                   ? KIT_E_NO_FILE
                                                                  : KIT_E_OPEN,
                            "open " + path);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(KIT_E_OPEN, "open " + path);
    }
    // A shared open: a read lock on the open byte, held while the table is
    // open, keeps exclusive operations (pack) of other handles out.
    int r = lock_wait(fd, LK_READ, kOpenLockByte, 1, 3000);
    if (r != 0) {
        ::close(fd);
        return fail(r == 1 ? KIT_E_IN_USE : KIT_E_OPEN, "open " + path);
    }
    // Someone may have replaced the file (pack, create) while we waited.
    struct stat now;
    if (fstat(fd, &st) != 0 || stat(path.c_str(), &now) != 0 || st.st_ino != now.st_ino ||
        st.st_dev != now.st_dev) {
        ::close(fd);
        retry = true;
        return -1;
    }
    t.fd = fd;
    return 0;
}

}  // namespace

namespace {

// The field descriptors of header h: t's fields, and whether they lay out
// the record length the header gives. "" or what is wrong.
std::string read_fields(Table& t, const std::vector<uint8_t>& h, bool& consistent) {
    std::vector<Field> fields;
    consistent = false;
    const bool level7 = (t.version & 7) == 4;
    const bool null_flags = t.version >= 0x30 && t.version <= 0x32;
    std::string bad;
    uint32_t first = 32, stride = 32;   // where the descriptors lie
    if (level7) {
        first = 68;
        stride = 48;
        bad = scan_fields(h, t.hl, 68, 48, 32, 32, 33, 34, false, fields);
        consistent = bad.empty() && lay_out(fields, t.rl);
        if (!consistent) {   // some writers use this byte with the older layout
            std::vector<Field> old;
            if (scan_fields(h, t.hl, 32, 32, 11, 11, 16, 17, false, old).empty() && lay_out(old, t.rl)) {
                fields = old;
                consistent = true;
                bad.clear();
                first = stride = 32;
            }
        }
    } else {
        bad = scan_fields(h, t.hl, 32, 32, 11, 11, 16, 17, null_flags, fields);
        consistent = bad.empty() && lay_out(fields, t.rl);
    }
    if (!bad.empty()) return bad;
    // dBASE 7 keeps field properties of any length after the descriptors.
    if (first == 32 && !header_length_fits(h, first + stride * uint32_t(fields.size()) + 1, t.hl))
        return "the header length does not fit its field descriptors";
    t.fields = fields;
    return "";
}

// The table as header h of a file of size bytes describes it; "" or what
// is wrong.
std::string read_table(Table& t, const std::vector<uint8_t>& h, uint64_t size) {
    t.version = h[0];
    if (!known_version(t.version)) return "unknown version";
    t.count = u32(&h[4]);
    t.hl = u16(&h[8]);
    t.rl = u16(&h[10]);
    const bool level7 = (t.version & 7) == 4;
    if (t.hl < (level7 ? 69u : 33u) || t.hl > size || t.rl < 1) return "header";
    bool consistent = false;
    const std::string bad = read_fields(t, h, consistent);
    if (!bad.empty()) return bad;
    long need = 1;
    for (const Field& f : t.fields) {
        need = f.offset + f.width > need ? f.offset + f.width : need;
        if (f.type == 'M') t.has_memo_field = true;
    }
    size_t bufsize = static_cast<size_t>(need > long(t.rl) ? need : long(t.rl)) + 1;
    t.buf.assign(bufsize, 0);
    t.disk.assign(bufsize, 0);

    // Records the file really holds; a count that promises more marks the
    // table damaged (read-only, never extended).
    uint64_t avail = (size - t.hl) / t.rl;
    if (t.count > avail) {
        t.count = static_cast<uint32_t>(avail);
        t.damaged = true;
    }

    // Writing is kept to dBASE III PLUS tables the kit fully understands.
    bool writable = (t.version == 0x03 || t.version == 0x83) && h[14] == 0 && h[15] == 0 &&
                    h[28] == 0 && consistent && !t.damaged;
    for (const Field& f : t.fields)
        if (!known_type(f.type) || f.width < 1) writable = false;
    if (!writable) t.read_only = true;
    return "";
}

}  // namespace

int open_table_file(Table& t, const std::string& path, bool quiet_missing) {
    t = Table();
    t.path = path;
    bool retry = true;
    for (int attempt = 0; retry; ++attempt) {
        if (attempt == 5) return fail(KIT_E_OPEN, "open " + path);
        if (open_checked(t, path, retry, quiet_missing) != 0 && !retry) return -1;
    }
    // The header is read before the size is taken: another process appends
    // data first and count last, so the data for the count read is there.
    // The read goes to a buffer kept from one open to the next (a fresh
    // 64 KB a table would be cleared for a header of a few hundred bytes).
    static std::vector<uint8_t> room(65536);
    ssize_t got = pread(t.fd, room.data(), room.size(), 0);
    struct stat st;
    std::string bad;
    if (got < 0 || fstat(t.fd, &st) != 0) {
        bad = "read";
    } else if (st.st_size < 32 || got < 32) {
        bad = "too short";
    } else {
        const std::vector<uint8_t> h(room.begin(), room.begin() + got);
        bad = read_table(t, h, static_cast<uint64_t>(st.st_size));
    }
    if (bad.empty()) return 0;
    ::close(t.fd);
    t.fd = -1;
    return fail(KIT_E_CORRUPT, "open " + path + " (" + bad + ")");
}

void close_table_file(Table& t) {
    cache_drop(t);
    snap_drop(t);
    // Closing releases every lock of this handle: written files on a
    // network mount are synced first.
    plat::sync_close(t.memo_fd);
    plat::sync_close(t.fd);
    t.memo_fd = -1;
    t.fd = -1;
}

void refresh_count(Table& t) {
    if (t.held) return;   // nobody else appends: the count kept is the file's
    uint8_t b[4];
    if (!read_full(t.fd, b, 4, 4)) return;
    uint32_t n = u32(b);
    struct stat st;
    if (fstat(t.fd, &st) != 0) return;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    uint64_t avail = size > t.hl ? (size - t.hl) / t.rl : 0;
    // An append of another process is written data first, count last, so a
    // count beyond the data is a damaged (or shrunk) file: only whole
    // records are used.
    t.count = n > avail ? static_cast<uint32_t>(avail) : n;
}

int read_record(Table& t, long rec, std::vector<char>& out) {
    if (out.size() < t.buf.size()) out.assign(t.buf.size(), 0);
    const uint64_t rel = uint64_t(rec - 1) * t.rl;
    const bool got = t.held ? cache_read(t, rel, out.data(), t.rl)
                            : snap_read(t, rel, out.data(), t.rl) ||
                                  read_full(t.fd, out.data(), t.rl, static_cast<off_t>(t.hl + rel));
    if (!got)
        return fail(KIT_E_READ, "read record " + std::to_string(rec) + " of " + t.path);
    for (size_t i = t.rl; i + 1 < out.size(); ++i) out[i] = ' ';
    out[out.size() - 1] = 0;
    return 0;
}

int write_record(Table& t, long rec, const char* data) {
    off_t off = static_cast<off_t>(t.hl) + static_cast<off_t>(rec - 1) * t.rl;
    snap_note_write();
    if (!write_full(t.fd, data, t.rl, off))
        return fail(KIT_E_WRITE, "write record " + std::to_string(rec) + " of " + t.path);
    if (t.held) cache_patch(t, uint64_t(rec - 1) * t.rl, data, t.rl);
    return 0;
}

void today_bytes(uint8_t out[3]) {
    std::time_t now = std::time(nullptr);
    struct tm tm{};
    localtime_r(&now, &tm);
    out[0] = static_cast<uint8_t>(tm.tm_year);   // years since 1900: 2026 -> 126
    out[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    out[2] = static_cast<uint8_t>(tm.tm_mday);
}

namespace {

// The version byte says whether the table has a memo file: a table written
// elsewhere as 0x03 with M fields and a .DBT, or as 0x83 without any M
// field, is put right on its first change. 0, or -1 reported.
int put_version(Table& t) {
    uint8_t want = t.has_memo_field && t.memo_fd >= 0 ? 0x83 : 0x03;
    if (t.version != want) {
        if (!write_full(t.fd, &want, 1, 0)) return fail(KIT_E_WRITE, "write header of " + t.path);
        t.version = want;
    }
    return 0;
}

}  // namespace

int touch_date(Table& t) {
    if (put_version(t) != 0) return -1;
    uint8_t d[3];
    today_bytes(d);
    if (!write_full(t.fd, d, 3, 1)) return fail(KIT_E_WRITE, "write header of " + t.path);
    return 0;
}

int write_count(Table& t, uint32_t n) {
    if (put_version(t) != 0) return -1;
    // Bytes 1-7 in one write: the date of the change and the count.
    uint8_t h[7];
    today_bytes(h);
    h[3] = uint8_t(n);
    h[4] = uint8_t(n >> 8);
    h[5] = uint8_t(n >> 16);
    h[6] = uint8_t(n >> 24);
    if (!write_full(t.fd, h, sizeof h, 1)) return fail(KIT_E_WRITE, "write header of " + t.path);
    return 0;
}

void blank_record(const Table& t, std::vector<char>& out) {
    out.assign(t.buf.size(), ' ');
    out[out.size() - 1] = 0;
}

}  // namespace kit
