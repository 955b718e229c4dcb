#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UBSan) and runs the whole suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
# The layers go one way: no include or link reaches a layer above its own.
/usr/bin/python3 "$top/scripts/check_layers.py" "$top"
build="$top/build-test"
cmake -S "$top" -B "$build" -DKORAL_SANITIZE=ON -DKORAL_TESTS=ON -DKORAL_BENCH=ON >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))"
cd "$build"
ctest --output-on-failure -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --timeout 600
