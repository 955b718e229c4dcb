// The runs of a bulk build too large for memory: each full run sorted and
// appended to a work file beside the index (one without a name where the
// file system allows it, else a hidden name registered as a work file), and
// the runs merged again, with the entries still in memory, as the leaves
// are written.
#include "kit/ndx/build.h"
#include "kit/ndx/tree.h"
#include "platform/fileio.h"

#include <algorithm>
#include <cstring>

namespace ndx::detail {

namespace {

constexpr size_t kMergeBytes = size_t(8) << 20;   // the read buffers of all runs together
constexpr size_t kRunBufferMin = size_t(64) << 10;
constexpr size_t kRunBufferMax = size_t(1) << 20;

const unsigned char* head(const EntryStream& s, size_t src) {
    if (src == s.runs.size()) return s.k->bytes.data() + s.next * s.k->stride;
    const EntryStream::Run& r = s.runs[src];
    return r.buf.data() + r.pos * s.k->stride;
}

// Reads the next entries of a run into its buffer; false when it has none.
bool refill(EntryStream& s, EntryStream::Run& r) {
    const size_t stride = s.k->stride;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(r.buf.size() / stride, r.end - r.at));
    r.pos = 0;
    r.len = n;
    if (n == 0) return false;
    if (!plat::read_full(s.k->spill.fd, reinterpret_cast<char*>(r.buf.data()), n * stride,
                         static_cast<off_t>(r.at * stride))) {
        s.status = NDX_E_IO;
        r.len = 0;
        return false;
    }
    r.at += n;
    return true;
}

// Moves a source past its head; false when it has no more.
bool advance(EntryStream& s, size_t src) {
    if (src == s.runs.size()) return ++s.next < s.k->count;
    EntryStream::Run& r = s.runs[src];
    return ++r.pos < r.len || refill(s, r);
}

struct HeadAfter {
    const EntryStream* s;
    bool operator()(size_t a, size_t b) const { return std::memcmp(head(*s, a), head(*s, b), s->k->stride) > 0; }
};

}  // namespace

void spill_run(BuildKeys& k) {
    if (k.count == 0 || k.spill_status != 0) {
        k.count = 0;
        return;
    }
    sort_entries(k, false);
    if (k.spill.fd < 0 && plat::new_file_open(k.spill, k.beside) != 0) k.spill_status = NDX_E_IO;
    if (k.spill_status == 0)
        k.spill_status = write_all(k.spill.fd, static_cast<off_t>(k.spilled * k.stride),
                                   reinterpret_cast<const char*>(k.bytes.data()), k.count * k.stride);
    k.runs.push_back(k.spilled);
    k.spilled += k.count;
    k.count = 0;
}

void stream_start(EntryStream& s, BuildKeys& k, bool unique) {
    s = EntryStream{};
    s.k = &k;
    s.same = unique ? static_cast<size_t>(k.key_len) : k.stride;
    // A run's own repeated keys go at once; those of different runs as they meet.
    sort_entries(k, unique);
    std::vector<unsigned char>().swap(k.scratch);
    if (k.runs.empty()) return;
    s.last.resize(k.stride);
    const size_t share = std::clamp(kMergeBytes / k.runs.size(), kRunBufferMin, kRunBufferMax);
    const size_t entries = std::max<size_t>(1, share / k.stride);
    s.runs.resize(k.runs.size());
    for (size_t i = 0; i < k.runs.size(); ++i) {
        EntryStream::Run& r = s.runs[i];
        r.at = k.runs[i];
        r.end = i + 1 < k.runs.size() ? k.runs[i + 1] : k.spilled;
        r.buf.resize(entries * k.stride);
        if (refill(s, r)) s.heap.push_back(i);
    }
    if (k.count > 0) s.heap.push_back(s.runs.size());
    std::make_heap(s.heap.begin(), s.heap.end(), HeadAfter{&s});
}

const unsigned char* stream_next(EntryStream& s) {
    const BuildKeys& k = *s.k;
    if (s.runs.empty()) return s.next < k.count ? k.bytes.data() + s.next++ * k.stride : nullptr;
    while (!s.heap.empty() && s.status == 0) {
        std::pop_heap(s.heap.begin(), s.heap.end(), HeadAfter{&s});
        const size_t src = s.heap.back();
        const unsigned char* e = head(s, src);
        const bool fresh = !s.any || std::memcmp(s.last.data(), e, s.same) != 0;
        if (fresh) std::memcpy(s.last.data(), e, k.stride);
        s.any = true;
        if (advance(s, src))
            std::push_heap(s.heap.begin(), s.heap.end(), HeadAfter{&s});
        else
            s.heap.pop_back();
        if (fresh) return s.last.data();
    }
    return nullptr;
}

}  // namespace ndx::detail
