// Help files from arbitrary bytes, for fuzz_open: two bytes of text-file
// length, the help text file, the help index. The files are opened as a
// help request opens them, the message chosen by the index's size is read
// and its every line drawn from the line index; with rebuild the text is
// made the newer file, so that the index is rebuilt from it first. A
// damaged file must give a message, never a crash, a hang or a read
// outside the files.
#include "fuzz_help.h"

#include "help/help_files.h"
#include "records/recfile.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

void fuzz_help(const uint8_t* data, size_t size, bool rebuild, const fs::path& dir) {
    if (size < 3) return;
    size_t hlp_len = data[0] | (data[1] << 8);
    const int n = 1 + data[2] % 16;
    data += 3;
    size -= 3;
    if (hlp_len > size) hlp_len = size;
    // A directory of its own, removed afterwards: the table modes check
    // that nothing is left beside their files.
    const fs::path hdir = dir / "help";
    fs::create_directories(hdir);
    const fs::path hlp = hdir / "fz.hlp", ndx = hdir / "fz.ndx";
    if (rebuild) {
        put(ndx, data + hlp_len, size - hlp_len);
        put(hlp, data, hlp_len);
        fs::last_write_time(hlp, fs::file_time_type::clock::now() + std::chrono::seconds(5));
    } else {
        put(hlp, data, hlp_len);
        put(ndx, data + hlp_len, size - hlp_len);
    }
    ::setenv("TMP", hdir.c_str(), 1);
    const std::string base = (hdir / "fz").string();
    if (open_help(base, n) && help_exists(n) && lock_index_file(n, 1) && read_index(n)) {
        HelpState& s = help_files_state();
        s.msg = n;
        if (read_hdr(s.rec) && create_line_index() && build_help_ndxfile(n)) {
            size_t total = 0;
            for (int k = 1; k <= s.line_count && k <= 300; ++k) total += help_line(k).size();
            if (total > 0xffff) std::abort();   // more than the message can hold
        }
        lock_index_file(n, 0);
    }
    help_files_reset();
    recfile_reset();
    std::error_code ec;
    fs::remove_all(hdir, ec);
}
