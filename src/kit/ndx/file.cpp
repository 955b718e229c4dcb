// Index files as a whole: opening one (its header), closing it, matching a
// compiled expression to it, and writing a fresh index from (key, record)
// pairs through the bulk build.
#include "kit/ndx/build.h"
#include "kit/ndx/tree.h"

#include "platform/sync_release.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ndx {

using namespace detail;

File::~File() { close(*this); }

File::File(File&& o) noexcept { *this = std::move(o); }

File& File::operator=(File&& o) noexcept {
    if (this == &o) return *this;
    close(*this);
    fd = o.fd;
    read_only = o.read_only;
    path = std::move(o.path);
    expr_text = std::move(o.expr_text);
    key_type = o.key_type;
    key_len = o.key_len;
    group_len = o.group_len;
    max_keys = o.max_keys;
    unique = o.unique;
    stamp = o.stamp;
    marked = o.marked;
    stamp_dirty = o.stamp_dirty;
    where = o.where;
    cur_key = std::move(o.cur_key);
    cur_rec = o.cur_rec;
    path_stack = std::move(o.path_stack);
    root = o.root;
    edits = o.edits;
    path_edits = o.path_edits;
    held = std::move(o.held);
    o.held = Held{};
    o.fd = -1;
    return *this;
}

void close(File& f) {
    if (f.fd >= 0) let_go(f);
    forget_held(f);   // the blocks kept for a next hold
    plat::sync_close(f.fd);   // synced first when written on a network mount
    f.fd = -1;
    f.path_stack.clear();
    f.where = 1;
}

int open(File& f, const std::string& path) {
    close(f);
    bool read_only = false;
    int fd = open_fd(path, O_RDWR);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = open_fd(path, O_RDONLY);
        read_only = true;
    }
    if (fd < 0) return NDX_E_IO;
    // Read the header under the read lock, so that a rebuild in progress
    // elsewhere is not seen half done.
    Lock lock;
    int r = take_lock(lock, fd, false);
    std::string raw;
    Header h;
    if (r == 0) r = read_block(fd, 0, raw);
    if (r == 0) r = parse_header(reinterpret_cast<const unsigned char*>(raw.data()), h, true);
    release(lock);
    if (r != 0) {
        ::close(fd);
        return r;
    }
    f.fd = fd;
    f.read_only = read_only;
    f.path = path;
    f.expr_text = h.expr;
    f.key_type = h.key_type;
    f.key_len = h.key_len;
    f.group_len = h.group_len;
    f.max_keys = h.max_keys;
    f.unique = h.unique;
    parse_stamp(reinterpret_cast<const unsigned char*>(raw.data()), f.stamp);
    f.marked = false;
    f.stamp_dirty = false;
    f.where = 1;
    f.cur_key.clear();
    f.cur_rec = 0;
    f.path_stack.clear();
    f.root = 0;
    return 0;
}

bool fit(Expr& e, const File& f, std::string& err) {
    err.clear();
    if (e.result == 'D' && f.key_type == 0 && f.key_len == 8) {
        e.key_type = 0;
        e.key_len = 8;
        e.date_as_text = true;
        return true;
    }
    if (e.result == 'D' && f.key_type == 1) {
        e.key_type = 1;
        e.key_len = 8;
        e.date_as_text = false;
    }
    if (e.key_type == f.key_type && e.key_len == f.key_len) return true;
    err = "the index " + f.path + " holds " + (f.key_type == 0 ? "character" : "numeric") + " keys of " +
          std::to_string(f.key_len) + " bytes, the expression gives " +
          (e.key_type == 0 ? "character" : "numeric") + " keys of " + std::to_string(e.key_len);
    return false;
}

int create(const std::string& path, const Expr& e, bool unique, std::vector<std::pair<std::string, uint32_t>> entries,
           bool replace) {
    if (e.key_type == 1 ? e.key_len != 8 : (e.key_type != 0 || e.key_len < 1 || e.key_len > 100)) return NDX_E_ARG;
    File shape;   // the key shape of the new file
    shape.key_type = e.key_type;
    shape.key_len = e.key_len;
    BuildKeys keys;
    build_start(keys, e, entries.size(), path);
    std::string k;
    for (const auto& en : entries) {
        if (en.second == 0 || !full_key(shape, en.first, k)) return NDX_E_ARG;
        build_add_key(keys, k.data(), en.second);
    }
    entries = {};   // its memory is not needed while the file is written
    return create_from_keys(path, e, unique, keys, replace);
}

}  // namespace ndx
