// Listings of an .NDX file by Perl's XBase::Index (Debian's
// libdbd-xbase-perl, used as an independent reader) and by our own reader,
// in one format ("key<TAB>record" lines, numeric keys as %.17g), so that a
// test can compare the two.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/ndx/ndx.h"

namespace xbase_index {

inline bool present() { return std::system("/usr/bin/perl -MXBase::Index -e 1 >/dev/null 2>&1") == 0; }

// XBase::Index's listing of path; status is the exit status of perl.
inline std::string perl_listing(const std::string& path, bool numeric, int& status) {
    std::string script = std::string("my $i = XBase::Index->new('") + path +
                         "') or die XBase::Index->errstr; $i->prepare_select;"
                         "while (my @d = $i->fetch) { " +
                         (numeric ? "printf \"%.17g\\t%d\\n\", $d[0], $d[1]" : "print \"$d[0]\\t$d[1]\\n\"") + " }";
    std::ofstream("list.pl", std::ios::binary) << script;
    std::string out;
    FILE* p = popen("/usr/bin/perl -MXBase::Index list.pl 2>&1", "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

// Our reader's listing of path, in the same format.
inline std::string our_listing(const std::string& path) {
    ndx::File f;
    EXPECT_EQ(ndx::open(f, path), 0) << path;
    std::vector<std::pair<std::string, uint32_t>> all;
    EXPECT_EQ(ndx::entries(f, all), 0) << path;
    std::string s;
    char buf[64];
    for (const auto& [key, rec] : all) {
        if (f.key_type == 1) {
            double v;
            std::memcpy(&v, key.data(), 8);
            std::snprintf(buf, sizeof buf, "%.17g\t%u\n", v, rec);
            s += buf;
        } else {
            s += key + "\t" + std::to_string(rec) + "\n";
        }
    }
    ndx::close(f);
    return s;
}

}  // namespace xbase_index
