// The help-file part of fuzz_open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

void fuzz_help(const uint8_t* data, size_t size, bool rebuild, const std::filesystem::path& dir);
