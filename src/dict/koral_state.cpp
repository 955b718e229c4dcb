// The dictionary program's state and its key wait.
#include "dict/koral_state.h"

#include "platform/plainkey.h"

namespace {

KoralState make_state() {
    KoralState s;
    s.wait_key = plat::wait_plain_key;
    return s;
}

}  // namespace

KoralState& koral_state() {
    static KoralState s = make_state();
    return s;
}

void koral_reset() { koral_state() = make_state(); }

void koral_wait_key() {
    if (koral_state().wait_key) koral_state().wait_key();
}
