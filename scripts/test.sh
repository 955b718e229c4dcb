#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UBSan, warnings as
# errors), checks the layers, builds with clang and fuzzes where clang is
# installed, and runs the whole suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" --tests
# The layers go one way: no include or link reaches a layer above its own.
/usr/bin/python3 "$top/scripts/check_layers.py" "$top"
build="$top/build-test"
cmake -S "$top" -B "$build" -DKORAL_SANITIZE=ON -DKORAL_TESTS=ON -DKORAL_BENCH=ON >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))"

# Where clang is installed: the libraries and programs built with it too,
# warnings as errors (clang sees format strings that gcc lets pass), and the
# fuzz target for opening tables and indexes run for 30 seconds.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-clang" -DKORAL_TESTS=OFF -DKORAL_BENCH=OFF -DKORAL_WERROR=ON >/dev/null
  cmake --build "$top/build-clang" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null
  "$top/fuzz/run.sh" 30
else
  echo "clang++ not installed: the clang build and the fuzz run are left out"
fi

# The suite last, so that its summary closes the output.
cd "$build"
ctest --output-on-failure -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --timeout 600
