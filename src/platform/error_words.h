// Words for the Linux errors behind a write that did not complete, for
// messages that must say why: a full disk, a file past the file size limit,
// a used-up quota.
#pragma once

namespace plat {

// "disk full" (ENOSPC), "file too large" (EFBIG: past the file size limit,
// ulimit -f), "disk quota exceeded" (EDQUOT); nullptr for any other
// error.
const char* space_error_words(int e);

}  // namespace plat
