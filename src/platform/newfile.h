// Files written beside the name they are to take, and given it only when
// complete: a table, index or memo file that replaces another, or a file
// of which several processes may try to create the first copy at once.
#pragma once

#include <string>
#include <sys/types.h>

namespace plat {

// A file being written. Where the file system allows it the file has no
// name at all until it is published (O_TMPFILE), so a crash leaves nothing
// behind; elsewhere it has a hidden name ".NAME.PID.N.tmp" in the target's
// directory, which later writers remove once process PID is gone.
struct NewFile {
    int fd = -1;
    std::string temp;   // the hidden name, "" while the file has none
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();         // discards a file that was not published
};

// Starts a new file for path (its directory must exist), with the
// permission bits the file at path has now, or those of a new file (0666
// less the umask) when there is none. 0, or -1 with errno set.
int new_file_open(NewFile& f, const std::string& path);
// Gives the complete file the name path, after syncing it to disk. With
// replace an existing file of that name is replaced in one step (rename);
// without, an existing name makes it fail with EEXIST and change nothing,
// so that of several creators exactly one wins. The descriptor stays open
// and now stands for path. 0, or -1 with errno set (the file is discarded).
int new_file_publish(NewFile& f, const std::string& path, bool replace);
// Puts the complete file at path in place of any file there in one step,
// as new_file_publish with replace does but without waiting for the disk
// or having the file system write it out (the old file is exchanged with
// it and removed): for output whose loss in a power failure costs only a
// new run (a report), where a process that dies before this leaves the old
// file whole.
int new_file_put(NewFile& f, const std::string& path);
// Closes and forgets the file (removes its hidden name).
void new_file_discard(NewFile& f);

// Removes the hidden temporary files of path (".NAME.PID.N.tmp" beside it)
// whose process no longer runs (or whose number a later process has);
// remove_stale_temps_in those of every name in dir.
void remove_stale_temps(const std::string& path);
void remove_stale_temps_in(const std::string& dir);

}  // namespace plat
