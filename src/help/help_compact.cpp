// Compaction of a help file set: once superseded versions make up a fifth
// of the text file, the current versions are copied into the work files
// ".ohf" and ".onf", which replace the text file and the index only when
// both are complete. A compaction cut short leaves the old files in use.
#include "help/help_files.h"

#include "platform/files.h"
#include "platform/workfiles.h"
#include "records/recfile.h"
#include "screen/msgbox.h"

#include <cstdio>

namespace {

constexpr int REC = 6;

// Copies the version at offset (header and text, up to its form feed) to
// out; false on a write failure.
bool copy_version(std::FILE* in, long offset, std::FILE* out) {
    if (std::fseek(in, offset, SEEK_SET) != 0) return false;
    for (int c; (c = std::getc(in)) != EOF && c != '\f' && c != 0x1A;)
        if (std::fputc(c, out) == EOF) return false;
    return std::fputc('\f', out) != EOF;
}

}  // namespace

int eat_garbage(const std::string& b) {
    HelpState& s = help_files_state();
    if (!read_index(0)) return 0;
    const long size = htext_size();
    if (long(s.rec.length) < size / 5) return 1;
    if (!help_update_begin()) return 0;

    const std::string ohf = help_name(b, ".ohf"), onf = help_name(b, ".onf");
    plat::remove_file(onf);
    const int work_index = openf(onf.c_str(), 5, REC, nullptr);
    std::FILE* work_text = work_index >= 0 ? std::fopen(plat::resolve(ohf).c_str(), "w+b") : nullptr;
    bool ok = work_text != nullptr;
    if (work_index >= 0) plat::work_file_add(onf);
    if (work_text) plat::work_file_add(ohf);
    if (ok) put_index_rec(work_index, 0, IndexRec{});
    for (int e = 1; ok && read_index(e); ++e) {
        const IndexRec old = s.rec;
        IndexRec r{int32_t(std::ftell(work_text)), old.length};
        if (old.length == 0 || old.offset < 0 || old.offset >= size) r = IndexRec{};   // a hole stays one
        else ok = copy_version(s.text, old.offset, work_text);
        if (ok) put_index_rec(work_index, e, r);
    }
    if (work_text && std::fclose(work_text) != 0) ok = false;
    // Record 0 once more, so that the new index is not older than the text.
    if (ok) put_index_rec(work_index, 0, IndexRec{});
    if (work_index >= 0) closef(work_index);
    htext_seek(0);

    if (ok) {
        // The text first: should the second rename not happen, the old
        // index is older than the new text and is rebuilt from it. The old
        // files stay open, and with them the update lock, until the new
        // ones are in place: another program waiting for the lock then
        // finds its files replaced and opens the new ones.
        ok = plat::rename_file(ohf, help_name(b, ".hlp")) == 0 &&
             plat::rename_file(onf, help_name(b, ".ndx")) == 0;
        if (!ok) {
            plat::remove_file(ohf);
            plat::remove_file(onf);
        }
        std::FILE* text = htext_open(help_name(b, ".hlp"), "r+b");
        const int index = openf(help_name(b, ".ndx").c_str(), 4, REC, nullptr);
        std::fclose(s.text);
        closef(s.index);
        s.text = text;
        s.index = index;
        s.update_depth = 0;   // the lock went with the old index
        if (!s.text || s.index < 0) return 0;
        htext_seek(0);
    } else {
        // Removed while the lock is still held: once it is free the names
        // belong to the next program's compaction.
        plat::remove_file(ohf);
        plat::remove_file(onf);
        help_update_end();
    }
    return ok ? 1 : 0;
}
