// Work files of this process: files it creates for a while (a copy being
// written, an index of the help text on display, a text handed to an
// editor) and removes again. Registered while they exist, they are
// removed at exit and when SIGHUP, SIGTERM or SIGINT ends the program.
// Each registered file carries a lock of ours, so that a later start can
// tell a dead process's file (no lock, older than that start) from a live
// one's and remove only the first.
#pragma once

#include <string>

namespace plat {

// Registers path (made absolute) as a work file of this process and locks
// it; installs the signal handlers when no other handler is there.
// Registering a name twice keeps one entry. false when the table is full
// or the file cannot be opened (the file is then simply not registered).
bool work_file_add(const std::string& path);
// The file is ours no more (removed, renamed or given its final name):
// drops the entry and its lock. remove_file and rename_file do this for
// the names they are given.
void work_file_drop(const std::string& path);
// Removes every registered file now; async-signal-safe, for the handlers
// of the signals that end the program.
void work_files_remove_now();
// Removes the files of dir whose names match pattern (shell wildcards *
// and ? and [...]) that are regular files of this user, carry no work-file
// lock of a live process and were last changed well before this process
// started: what a killed program left. Files of live processes stay.
void remove_stale_work_files(const std::string& dir, const std::string& pattern);
// Whether the process pid can no longer own a file last changed at mtime:
// it has ended, or its number now belongs to a process started later.
bool process_left(long pid, long mtime);
// Forgets every entry without removing files (tests).
void work_files_reset();

}  // namespace plat
