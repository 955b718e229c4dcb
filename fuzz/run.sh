#!/usr/bin/env bash
# Builds the libFuzzer target for opening tables and indexes with clang, in a
# build directory of its own, and runs it for the given number of seconds on
# a generated seed corpus plus the corpus of earlier runs.
#   fuzz/run.sh [SECONDS] [JOBS]        default 60 seconds, 1 job
# FUZZ_BUILD names the build directory (default build-fuzz at the top).
# Exit code: 0 when no finding, non-zero when the fuzzer found a fault; the
# input that shows it is kept under $FUZZ_BUILD/artifacts/.
set -euo pipefail
seconds=${1:-60}
jobs=${2:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$top/build-fuzz}

if ! command -v clang++ >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang
fi

CC=clang CXX=clang++ cmake -S "$top/fuzz" -B "$build" >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null

mkdir -p "$build/seeds" "$build/corpus" "$build/artifacts"
python3 "$top/fuzz/make_seeds.py" "$build/seeds"

# -malloc_limit_mb: no input of at most 64 KiB may make the kit ask for more
# than 64 MiB at once; a size taken unchecked from a file shows up here.
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/")
if [ "$jobs" -gt 1 ]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
# Each fuzzing process keeps its files in a directory of its own under tmp/.
rm -rf "$build/tmp"
mkdir -p "$build/tmp"
cd "$build"
# The printer capability reader warns on standard error about every odd line
# the fuzzer makes up; those warnings are expected and are left out of the
# output, so that a finding stands out.
set +e
TMPDIR="$build/tmp" "$build/fuzz_open" "${args[@]}" "$build/corpus" "$build/seeds" 2>&1 |
  grep -av --line-buffered '^WARNING: '
status=${PIPESTATUS[0]}
set -e
rm -rf "$build/tmp"
exit $status
