#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UBSan) and runs the whole suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build="$top/build-test"
cmake -S "$top" -B "$build" -DKORAL_SANITIZE=ON -DKORAL_TESTS=ON -DKORAL_BENCH=ON >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))"
cd "$build"
ctest --output-on-failure -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --timeout 600
