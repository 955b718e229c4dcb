// The bytes of a .DBF header that the kit offers no call for: the version
// byte, the date of the last update, the header length and the code-page
// byte, read from the file itself.
#pragma once

#include <string>

struct HeaderBytes {
    bool ok = false;
    unsigned version = 0;
    unsigned year = 0, month = 0, day = 0;
    unsigned header_length = 0;
    unsigned codepage_id = 0;   // offset 29; 0 = not stated
    // The date as "YYYY-MM-DD", "" when the header holds none.
    std::string date() const;
};

HeaderBytes read_header(const std::string& path);
