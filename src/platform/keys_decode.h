// Decoding of terminal input bytes into BIOS key pairs and mouse reports:
// xterm, rxvt and Linux console key sequences, Alt as an Esc prefix, UTF-8
// characters into code page 437, and xterm mouse reports (SGR and the older
// byte form).
#pragma once

#include "platform/screen_device.h"

#include <string>
#include <vector>

namespace plat {

struct KeyDecoder {
    std::string pending;       // an incomplete sequence, waiting for more bytes
    int mouse_buttons = 0;     // buttons down, as reported so far
    int refused = 0;           // characters the screen's code page cannot hold
};

// Decodes bytes; complete input goes to out, an incomplete tail stays pending.
void decode_keys(KeyDecoder& d, const char* bytes, size_t n, std::vector<InputEvent>& out);
// No more bytes came within the escape delay: the pending tail is taken as
// typed (a lone Esc is the Esc key; Esc and a character are Alt and it).
void decode_timeout(KeyDecoder& d, std::vector<InputEvent>& out);

// The delay that tells a lone Esc from the start of a sequence.
constexpr int ESC_DELAY_MS = 25;

}  // namespace plat
