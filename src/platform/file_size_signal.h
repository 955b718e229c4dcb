// The file size limit (ulimit -f) as an ordinary write error: without this
// a write past the limit raises SIGXFSZ, which ends the program on the spot
// (exit status 153) with the terminal left raw and the work half done.
#pragma once

namespace plat {

// Catches SIGXFSZ with a handler that does nothing, so that a write past
// the limit fails with EFBIG (a short write first) and takes its caller's
// write-error path. A caught signal is back to its default in every program
// started from here (exec), unlike an ignored one. Called at the start of
// each program.
void catch_file_size_signal();

}  // namespace plat
