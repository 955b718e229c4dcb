// The dictionary program's state and its key wait.
#include "dict/koral_state.h"

#include "platform/plainkey.h"

namespace {

KoralState make_state() {
    KoralState s;
    s.wait_key = plat::wait_plain_key;
    return s;
}

KoralState g_state = make_state();

}  // namespace

KoralState& koral_state() { return g_state; }

void koral_state_reset() { g_state = make_state(); }

void koral_wait_key() {
    if (g_state.wait_key) g_state.wait_key();
}
