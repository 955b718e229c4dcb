#!/bin/sh
# Runs the crash test at every system-call point of every operation (CI
# runs a sample of them). Usage: scripts/crash_points.sh [build directory]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-test}
KORAL_BUILD=$(cd "$build" && pwd) KORAL_CRASH_ALL=1 exec /usr/bin/python3 "$here/tests/e2e/test_crash_points.py"
