// The check of an index against its table when it is opened: an index that
// a process killed in a change left behind (records appended and not yet
// in it, a key change half done, a packed or emptied table with the old
// index) is rebuilt before anything reads or appends through it, with a
// notice. The stamp in the index header decides cheaply; an index without
// one (another tool's, an older kit's) is walked against the records once
// and stamped when whole. Repairs need the table to ourselves: while
// another program has it open nothing is changed (it may be in the middle
// of a change that looks the same).
#include "kit/kit_state.h"

#include "kit/ndx/ndx.h"

#include <algorithm>

namespace kit {

namespace {

std::string base_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the index holds exactly the entries the records give: every
// record once, or in a unique index the first record of each key.
bool index_whole(Table& t, ndx::File& f, const ndx::Expr& e) {
    std::vector<std::pair<std::string, uint32_t>> want, have;
    want.reserve(t.count);
    std::vector<char> rec;
    for (uint32_t r = 1; r <= t.count; ++r) {
        if (read_record(t, long(r), rec) != 0) return false;
        want.emplace_back(ndx::eval(e, rec.data()), r);
    }
    auto less = [&](const auto& a, const auto& b) {
        int c = ndx::compare(e.key_type, a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    };
    std::stable_sort(want.begin(), want.end(), less);
    if (f.unique)
        want.erase(std::unique(want.begin(), want.end(),
                               [&](const auto& a, const auto& b) { return ndx::compare(e.key_type, a.first, b.first) == 0; }),
                   want.end());
    if (ndx::entries(f, have) != 0 || have.size() != want.size()) return false;
    for (size_t i = 0; i < have.size(); ++i)
        if (have[i].second != want[i].second || ndx::compare(e.key_type, have[i].first, want[i].first) != 0) return false;
    return true;
}

// What is wrong with a stamped index, for the notice; "" when it is current.
std::string stamp_fault(const ndx::File& f, uint32_t count) {
    if (f.stamp.busy != 0) return "a change to it was cut short";
    if (f.stamp.records < count)
        return "it held " + std::to_string(f.stamp.records) + " of the " + std::to_string(count) + " records";
    if (f.stamp.records > count)
        return "it was made for " + std::to_string(f.stamp.records) + " records, the table has " + std::to_string(count);
    return "";
}

}  // namespace

int verify_open_index(Table& t, ndx::File& f, const ndx::Expr& e, const std::string& path) {
    // Under our own table lock the rebuild's append lock would cut a hole
    // in it: such an open is judged at the next one.
    if (!state().index_repair || t.read_only || f.read_only || t.table_lock) return 0;
    // No append may run meanwhile: it would be a change under way that
    // looks like one cut short. An append or table lock elsewhere means a
    // live writer, whose changes are not ours to judge.
    const bool appends_held = t.held || lock_try(t.fd, LK_READ, kLockBase, 1) == 0;
    if (!appends_held) return 0;
    auto done = [&](int result) {
        if (!t.held) lock_release(t.fd, kLockBase, 1);
        return result;
    };
    refresh_count(t);
    if (ndx::stamp_read(f) != 0) return done(0);   // the open reads it again
    if (f.stamp.present && stamp_fault(f, t.count).empty()) return done(0);
    // Nobody else may have the table open for a repair.
    const bool alone = t.exclusive || lock_try(t.fd, LK_WRITE, kOpenLockByte, 1) == 0;
    if (!alone) return done(0);
    auto shared_again = [&](int result) {
        if (!t.exclusive) lock_try(t.fd, LK_READ, kOpenLockByte, 1);
        return done(result);
    };
    std::string fault, damage;
    if (f.stamp.present) {
        fault = stamp_fault(f, t.count);
    } else if (ndx::check(f, damage) != 0) {
        // Its leaves may still list every record while a separator above
        // them sends seeks astray: only a sound tree is stamped.
        fault = "its tree was damaged: " + damage;
    } else if (index_whole(t, f, e)) {
        ndx::stamp_certify(f, t.count);
        return shared_again(0);
    } else {
        fault = "it did not hold the records of the table";
    }
    const bool unique = f.unique;
    ndx::close(f);
    if (build_index_file(t, path, e, unique, true) != 0) return shared_again(-1);
    state().notices.push_back(base_name(path) + " was behind " + base_name(t.path) + " (" + fault +
                              "): it has been rebuilt.");
    int r = ndx::open(f, path);
    if (r != 0) return shared_again(fail(r == ndx::NDX_E_CORRUPT ? KIT_E_CORRUPT : KIT_E_OPEN, "index " + path));
    return shared_again(1);
}

}  // namespace kit

void kit_set_index_repair(bool on) { kit::state().index_repair = on; }

std::vector<std::string> kit_take_notices() {
    std::vector<std::string> out;
    out.swap(kit::state().notices);
    return out;
}
