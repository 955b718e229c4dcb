// Internal to the file services: choosing among the entries of a directory
// whose names differ from a wanted name only in case.
#pragma once

#include <string>

namespace plat {

// The entry of dir (with or without its trailing "/"; "" = the current
// directory) spelt like name in any case that passes fits(dir + entry): the
// exact spelling first, else the all-upper-case one, else the first in name
// order. Returns the entry's name without the directory, "" when none fits.
std::string pick_in_dir(const std::string& dir, const std::string& name,
                        bool (*fits)(const std::string& path));

}  // namespace plat
