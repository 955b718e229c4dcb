// A report's output file written as a new file beside its name and put in
// its place when the output closes, so that a program that dies in the
// middle of a report leaves the last complete report as it was; the cases
// where that cannot be done without changing what the file is (a link, a
// file of another owner, a directory we cannot write) are written in place
// as before.
#pragma once

#include "platform/printer_port.h"

#include <string>

namespace plat {

// Opens path (flags: the open flags of the stream, O_WRONLY and the like,
// O_NOFOLLOW included when a symbolic link is to be refused) for output
// that replaces the file's contents. A regular file that may be replaced (a
// missing one, or one of one link, ours, in a directory we can write, with
// no access list of its own) gets a new file with the old one's permission
// bits and group, its path in port.replaces; anything else (a device, a
// FIFO, a symbolic link, a file with more links or of another owner, or when
// the directory takes no new file) is opened as it is and a regular file
// truncated. Returns the descriptor, or -1 with errno set.
int port_file_open(OutPort& port, const std::string& path, int flags);
// Puts a new file in place of the file it replaces (port.replaces) and
// closes it. 0, or -1 with errno set: the old file is then as it was.
int port_file_commit(OutPort& port);

}  // namespace plat
