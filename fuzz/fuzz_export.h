// The export value writers' part of fuzz_open.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzz_export(const uint8_t* data, size_t size);
