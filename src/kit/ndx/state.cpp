// The state of the index module, in one struct that tests reset: the
// settings, the held-mode cache's use and the buffers calls reuse.
#include "kit/ndx/tree.h"

namespace ndx {

namespace detail {

State& state() {
    static State s;
    return s;
}

}  // namespace detail

Settings& settings() { return detail::state().settings; }
void settings_reset() { settings() = Settings{}; }
CacheUse& cache_use() { return detail::state().cache_use; }
void reset() { detail::state() = detail::State{}; }

}  // namespace ndx
