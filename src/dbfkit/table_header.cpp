// Reading the header bytes of a .DBF file.
#include "dbfkit/table_header.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform/fileio.h"

HeaderBytes read_header(const std::string& path) {
    HeaderBytes h;
    unsigned char b[32];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return h;
    const bool got = plat::read_full(fd, b, sizeof b, 0);
    ::close(fd);
    if (!got) return h;
    h.ok = true;
    h.version = b[0];
    // The year byte counts from 1900; some writers store the year mod 100.
    h.year = b[1] < 80 ? 2000u + b[1] : 1900u + b[1];
    h.month = b[2];
    h.day = b[3];
    h.header_length = static_cast<unsigned>(b[8] | (b[9] << 8));
    h.codepage_id = b[29];
    return h;
}

std::string HeaderBytes::date() const {
    if (!ok || month < 1 || month > 12 || day < 1 || day > 31) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", year % 10000, month, day);
    return text;
}
