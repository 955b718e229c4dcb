// Index listings for comparing readers: Perl's XBase::Index (Debian's
// libdbd-xbase-perl, an independent reader) and ours, both as
// "key<TAB>record" lines, numeric keys printed with 17 digits.
#pragma once

#include "kit_fixture.h"

#include "kit/ndx/ndx.h"

namespace kittest {

// Renders one index through two readers, so that a test can compare the texts as plain strings.
// The Perl side writes a script and runs it as a child process; the other side collects the
// entries in memory first. The probe only loads the Perl module, and exit status 0 means
// perl_listing can run.
inline bool xbase_present() { return std::system("/usr/bin/perl -MXBase::Index -e 1 >/dev/null 2>&1") == 0; }

inline std::string perl_listing(const std::string& path, bool numeric, int& status) {
    std::string script = std::string("my $i = XBase::Index->new('") + path +
                         "') or die XBase::Index->errstr; $i->prepare_select;"
                         "while (my @d = $i->fetch) { " +
                         (numeric ? "printf \"%.17g\\t%d\\n\", $d[0], $d[1]" : "print \"$d[0]\\t$d[1]\\n\"") + " }";
    write_file("list.pl", script);
    return run_output("/usr/bin/perl -MXBase::Index list.pl 2>&1", status);
}

inline std::string our_listing(const std::string& path) {
    ndx::File f;
    EXPECT_EQ(ndx::open(f, path), 0);
    std::vector<std::pair<std::string, uint32_t>> all;
    EXPECT_EQ(ndx::entries(f, all), 0);
    std::string s;
    char buf[64];
    for (const auto& [key, rec] : all) {
        if (f.key_type == 1) {
            double v;
            // The key string holds the eight raw bytes of a double; copying them avoids a
            // misaligned read. Seventeen significant digits keep different doubles different in
            // the text.
            std::memcpy(&v, key.data(), 8);
            std::snprintf(buf, sizeof buf, "%.17g\t%u\n", v, rec);
            s += buf;
        } else {
            s += key + "\t" + std::to_string(rec) + "\n";
        }
    }
    return s;
}

}  // namespace kittest
