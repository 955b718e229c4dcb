// Index files as a whole: opening one (its header), closing it, matching a
// compiled expression to it, and writing a fresh index from sorted entries.
#include "kit/ndx/keyform.h"
#include "kit/ndx/tree.h"
#include "platform/files.h"
#include "platform/newfile.h"

#include <algorithm>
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
    where = o.where;
    cur_key = std::move(o.cur_key);
    cur_rec = o.cur_rec;
    path_stack = std::move(o.path_stack);
    root = o.root;
    held = std::move(o.held);
    o.held = Held{};
    o.fd = -1;
    return *this;
}

void close(File& f) {
    if (f.fd >= 0) let_go(f);
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    f.path_stack.clear();
    f.where = 1;
}

int open(File& f, const std::string& path) {
    close(f);
    bool read_only = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

// The blocks of a tree built bottom-up from sorted entries: full leaves from
// left to right, then each level of interior nodes with the children shared
// out evenly. Block 0 (the header) is left for the caller.
static std::vector<std::string> build_tree(const File& shape, const std::vector<std::pair<std::string, uint32_t>>& all,
                                           uint32_t& root) {
    const int M = shape.max_keys;
    std::vector<std::string> blocks(1);
    struct Made { uint32_t block; std::string max_key; };
    std::vector<Made> level;
    size_t i = 0;
    do {
        Node leaf;
        leaf.block = static_cast<uint32_t>(blocks.size());
        for (int k = 0; k < M && i < all.size(); ++k, ++i) {
            leaf.keys.push_back(all[i].first);
            leaf.recs.push_back(all[i].second);
        }
        level.push_back(Made{leaf.block, leaf.keys.empty() ? std::string() : leaf.keys.back()});
        blocks.push_back(encode(shape, leaf));
    } while (i < all.size());

    while (level.size() > 1) {
        size_t groups = (level.size() + M) / (M + 1);
        size_t base = level.size() / groups, extra = level.size() % groups;
        std::vector<Made> up;
        size_t at = 0;
        for (size_t g = 0; g < groups; ++g) {
            size_t take = base + (g < extra ? 1 : 0);
            Node n;
            n.leaf = false;
            n.block = static_cast<uint32_t>(blocks.size());
            for (size_t k = 0; k < take; ++k) {
                const Made& child = level[at + k];
                n.kids.push_back(child.block);
                if (k + 1 < take) n.keys.push_back(child.max_key);
            }
            up.push_back(Made{n.block, level[at + take - 1].max_key});
            blocks.push_back(encode(shape, n));
            at += take;
        }
        level = std::move(up);
    }
    root = level[0].block;
    return blocks;
}

int create(const std::string& path, const Expr& e, bool unique, std::vector<std::pair<std::string, uint32_t>> entries,
           bool replace) {
    if (e.text.empty() || e.text.size() > 100 || e.text.find('\0') != std::string::npos) return NDX_E_ARG;
    if (e.key_type == 1 ? e.key_len != 8 : (e.key_type != 0 || e.key_len < 1 || e.key_len > 100)) return NDX_E_ARG;

    File shape;   // the key shape of the new file, for encoding
    shape.key_type = e.key_type;
    shape.key_len = e.key_len;
    shape.group_len = group_length(e.key_len);
    shape.max_keys = max_keys_of(shape.group_len);
    for (auto& en : entries) {
        std::string k;
        if (en.second == 0 || !full_key(shape, en.first, k)) return NDX_E_ARG;
        en.first = std::move(k);
    }
    const int type = e.key_type;
    std::sort(entries.begin(), entries.end(), [type](const auto& a, const auto& b) {
        return compare_pair(type, a.first, a.second, b.first, b.second) < 0;
    });
    // Each pair once; a unique index keeps the lowest record of each key.
    auto same = [type, unique](const auto& a, const auto& b) {
        return unique ? compare(type, a.first, b.first) == 0 : compare_pair(type, a.first, a.second, b.first, b.second) == 0;
    };
    entries.erase(std::unique(entries.begin(), entries.end(), same), entries.end());

    Header h;
    std::vector<std::string> blocks = build_tree(shape, entries, h.root);
    h.count = static_cast<uint32_t>(blocks.size());
    h.key_len = shape.key_len;
    h.max_keys = shape.max_keys;
    h.key_type = shape.key_type;
    h.group_len = shape.group_len;
    h.unique = unique;
    h.expr = e.text;

    std::string body;
    body.reserve((blocks.size() - 1) * kBlock);
    for (size_t b = 1; b < blocks.size(); ++b) body += blocks[b];
    const std::string head = build_header(h);

    // The new file is written in full beside the old one and then takes its
    // name in one step, so that a failed write (a full disk) leaves the old
    // index as it was. The old file's write lock is held across the rename:
    // a process that has the old file open and takes its lock afterwards
    // finds it replaced and moves to the new one.
    plat::NewFile out;
    if (plat::new_file_open(out, path) != 0) return NDX_E_IO;
    int r = write_all(out.fd, 0, head.data(), head.size());
    if (r == 0) r = write_all(out.fd, kBlock, body.data(), body.size());
    if (r != 0) return r;
    if (!replace) {
        if (plat::new_file_publish(out, path, false) == 0) return 0;
        return errno == EEXIST ? NDX_E_EXISTS : NDX_E_IO;
    }
    Lock lock;
    int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (old >= 0) {
        // A read-only descriptor cannot take the write lock; a read lock
        // still waits for every change in progress.
        r = take_lock(lock, old, false);
        if (r != 0) {
            ::close(old);
            return r;
        }
    }
    r = plat::new_file_publish(out, path, true) == 0 ? 0 : NDX_E_IO;
    release(lock);
    if (old >= 0) ::close(old);
    return r;
}

}  // namespace ndx
