// The price of the system calls that shared mode makes per step: reads and
// writes of one 512-byte block at random places in a 100 MB file (the size of
// the indexes of a million records), fstat, and an OFD read lock taken and
// released on a byte far past the data, as the index lock is.
#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 100 MB of 512-byte blocks; CALL_COST_BLOCKS another count (a short run).
const long kBlocks = benchratio::size("CALL_COST_BLOCKS", 200000);

struct Scratch {
    std::string path;
    int fd = -1;
    std::vector<long> at;   // block numbers in random order
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/call_cost_" + std::to_string(::getpid());
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOATIME | O_CLOEXEC, 0600);
        if (fd < 0) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<char> chunk(1 << 20, 'x');
        for (long done = 0; done < kBlocks * 512; done += static_cast<long>(chunk.size()))
            if (::pwrite(fd, chunk.data(), chunk.size(), done) < 0) std::perror("call_cost: pwrite");
        std::mt19937 rng(1);
        for (int i = 0; i < 1 << 16; ++i) at.push_back(static_cast<long>(rng() % kBlocks));
    }
    ~Scratch() {
        ::close(fd);
        ::unlink(path.c_str());
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

void pread_block(benchmark::State& state) {
    Scratch& s = scratch();
    char buf[512];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pread(s.fd, buf, sizeof buf, s.at[i++ & 0xFFFF] * 512));
    }
}
BENCHMARK(pread_block);

void pwrite_block(benchmark::State& state) {
    Scratch& s = scratch();
    char buf[512] = {};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pwrite(s.fd, buf, sizeof buf, s.at[i++ & 0xFFFF] * 512));
    }
}
BENCHMARK(pwrite_block);

void fstat_file(benchmark::State& state) {
    Scratch& s = scratch();
    struct stat st {};
    for (auto _ : state) benchmark::DoNotOptimize(::fstat(s.fd, &st));
}
BENCHMARK(fstat_file);

void lock_and_unlock(benchmark::State& state) {
    Scratch& s = scratch();
    struct flock l {};
    l.l_whence = SEEK_SET;
    l.l_start = 1000000000;
    l.l_len = 1;
    for (auto _ : state) {
        l.l_type = F_RDLCK;
        benchmark::DoNotOptimize(::fcntl(s.fd, F_OFD_SETLK, &l));
        l.l_type = F_UNLCK;
        benchmark::DoNotOptimize(::fcntl(s.fd, F_OFD_SETLK, &l));
    }
}
BENCHMARK(lock_and_unlock);

}  // namespace

int main(int argc, char** argv) {
    // What a step of shared mode pays beside its read: the lock and the
    // fstat, each against one block read.
    return benchratio::run(
        argc, argv,
        {benchratio::time_ratio("a lock taken and released / a block read", "lock_and_unlock", "pread_block", 2.0),
         benchratio::time_ratio("fstat / a block read", "fstat_file", "pread_block", 1.0)});
}
