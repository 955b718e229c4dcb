// Waiting for a key while the program writes plain text (batch phase,
// structure display): "Press a key to continue." and the like.
#pragma once

namespace plat {

// Reads one key. When standard input is a terminal the key is read in raw
// mode (no echo, no line buffering; the rest of an escape sequence is
// discarded) and the terminal's settings are restored afterwards. Otherwise
// one character is read from standard input; at its end the call returns at
// once, so that batch use from scripts never hangs. Returns the character,
// or -1 at the end of the input.
int wait_plain_key();

}  // namespace plat
