// The key-expression part of fuzz_open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "kit/ndx/ndx.h"

// Bit 0 of the first byte picks UNIQUE; the rest is the expression text.
void fuzz_expr(const uint8_t* data, size_t size, const std::filesystem::path& dir,
               const std::vector<ndx::FieldInfo>& fields);
