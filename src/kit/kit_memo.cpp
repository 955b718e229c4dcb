// Memo files (.DBT, dBASE III PLUS layout): 512-byte blocks, block 0 holding
// the next free block; a memo runs from its first block up to 0x1A 0x1A.
// A changed memo is always written as a new one at the end, never in place,
// because another process may be reading the old text.
#include "kit/kit_header_lock.h"
#include "kit/kit_state.h"

#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

std::string memo_name(const std::string& dbf_path) {
    plat::PathParts p = plat::split_path(dbf_path);
    bool lower = !p.ext.empty() && std::islower(static_cast<unsigned char>(p.ext.back()));
    return plat::resolve(p.dir + p.base + (lower ? ".dbt" : ".DBT"));
}

namespace {

constexpr long kBlock = 512;

uint32_t next_free(int fd, bool& ok) {
    uint8_t b[4];
    ok = pread(fd, b, 4, 0) == 4;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool memo_field(long fref, Table*& t, const Field*& f, const char* op) {
    t = table_at(static_cast<int>(fref / kMaxFieldsRef));
    if (fref < 0 || !t) {
        fail(KIT_E_NO_TABLE, op);
        return false;
    }
    size_t i = static_cast<size_t>(fref % kMaxFieldsRef);
    if (i >= t->fields.size() || t->fields[i].type != 'M') {
        fail(KIT_E_FIELD, std::string(op) + " of " + t->path);
        return false;
    }
    f = &t->fields[i];
    return true;
}

}  // namespace

int open_memo_file(Table& t) {
    t.memo_path.clear();
    if (!t.has_memo_field) return 0;
    // Only the dBASE III PLUS layout is understood; others keep their
    // structure readable with memos unavailable.
    if (t.version != 0x03 && t.version != 0x83) return 0;
    std::string path = memo_name(t.path);
    int fd = ::open(path.c_str(), (t.read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0 && !t.read_only && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        t.read_only = true;
    }
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kBlock)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        // Without its memo file the table cannot keep memo pointers right.
        t.read_only = true;
        return 0;
    }
    t.memo_fd = fd;
    t.memo_path = path;
    return 0;
}

}  // namespace kit

using namespace kit;

long kit_memo_read(long fref, long rec, char* buf, long size) {
    Table* t;
    const Field* f;
    if (buf && size > 0) buf[0] = 0;
    if (!memo_field(fref, t, f, "memo read")) return -1;
    if (!buf || size < 1) return fail(KIT_E_MEMO, "memo read of " + t->path);
    // Other variants' memo pointers are not even text (FoxPro's are binary).
    if (t->memo_fd < 0 && t->version != 0x03 && t->version != 0x83)
        return fail(KIT_E_MEMO, "memo read of " + t->path + " (memo layout not read)");
    std::vector<char> other;
    const char* record = t->buf.data();
    if (rec != t->recno || t->where != ON_RECORD) {
        if (rec < 1 || rec > long(t->count)) refresh_count(*t);
        if (rec < 1 || rec > long(t->count))
            return fail(KIT_E_RECNO, "memo read of " + t->path);
        if (read_record(*t, rec, other) != 0) return -1;
        record = other.data();
    }
    long block = kit_atol(record + f->offset, f->width);
    if (block <= 0) return 0;   // no memo
    if (t->memo_fd < 0) return fail(KIT_E_MISSING, "memo read of " + t->path);
    bool ok;
    uint32_t next = next_free(t->memo_fd, ok);
    struct stat st;
    if (!ok || fstat(t->memo_fd, &st) != 0) return fail(KIT_E_READ, "memo read of " + t->memo_path);
    if (uint64_t(block) >= next || block * kBlock >= st.st_size)
        return fail(KIT_E_MEMO, "memo block " + std::to_string(block) + " of " + t->memo_path);
    long want = size - 1;
    long avail = static_cast<long>(st.st_size - block * kBlock);
    if (want > avail) want = avail;
    long got = 0;
    while (got < want) {
        ssize_t r = pread(t->memo_fd, buf + got, static_cast<size_t>(want - got), block * kBlock + got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return fail(KIT_E_READ, "memo read of " + t->memo_path);
        if (r == 0) break;
        const void* end = std::memchr(buf + got, 0x1A, static_cast<size_t>(r));
        if (end) {
            got = static_cast<const char*>(end) - buf;
            break;
        }
        got += r;
    }
    buf[got] = 0;
    return got;
}

int kit_memo_write(long fref, long rec, const char* text, long length) {
    (void)rec;   // the block number goes into the record buffer; the caller writes the record
    Table* t;
    const Field* f;
    if (!memo_field(fref, t, f, "memo write")) return -1;
    if (t->read_only) return fail(KIT_E_READ_ONLY, "memo write of " + t->path);
    if (!text) text = "";
    if (length < 0) length = static_cast<long>(std::strlen(text));
    char* field = t->buf.data() + f->offset;
    if (length == 0) {   // an empty memo is no memo
        std::memset(field, ' ', static_cast<size_t>(f->width));
        return 0;
    }
    if (t->memo_fd < 0) return fail(KIT_E_MISSING, "memo write of " + t->path);
    // 0x1A ends a memo; text holding one could not be read back whole.
    if (std::memchr(text, 0x1A, static_cast<size_t>(length)))
        return fail(KIT_E_MEMO, "memo text holds an end-of-memo byte");
    std::string data(text, static_cast<size_t>(length));
    data += "\x1A\x1A";
    long blocks = (static_cast<long>(data.size()) + kBlock - 1) / kBlock;
    data.resize(static_cast<size_t>(blocks * kBlock), '\0');

    const int fd = t->memo_fd;
    uint32_t b;
    {
        // The next free block is read and moved on under the memo file's
        // header lock.
        HeaderLock header;
        int r = lock_wait(fd, LK_WRITE, kLockBase, 1, kHeaderLockMs);
        if (r != 0) return fail(r == 1 ? KIT_E_LOCKED : KIT_E_MEMO, "memo lock of " + t->memo_path);
        header.adopt(fd);
        bool ok;
        b = next_free(fd, ok);
        struct stat st;
        if (!ok || fstat(fd, &st) != 0) return fail(KIT_E_READ, "memo write of " + t->memo_path);
        if (b < 1 || uint64_t(b) > uint64_t(st.st_size + kBlock - 1) / kBlock ||
            uint64_t(b) + uint64_t(blocks) > 0xFFFFFFFFu)
            return fail(KIT_E_CORRUPT, "next free block of " + t->memo_path);
        if (!write_full(fd, data.data(), data.size(), off_t(b) * kBlock))
            return fail(KIT_E_WRITE, "memo write of " + t->memo_path);
        uint32_t n = b + static_cast<uint32_t>(blocks);
        uint8_t nb[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        if (!write_full(fd, nb, 4, 0)) return fail(KIT_E_WRITE, "memo header of " + t->memo_path);
    }
    std::string num = std::to_string(b);
    if (static_cast<int>(num.size()) > f->width) return fail(KIT_E_MEMO, "memo block number too wide");
    std::memset(field, ' ', static_cast<size_t>(f->width));
    std::memcpy(field + f->width - num.size(), num.data(), num.size());
    return 0;
}
