#!/usr/bin/env bash
# Builds everything and starts koral on a working copy of the shipped example tables.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -DKORAL_TESTS=OFF >/dev/null
cmake --build "$top/build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))"
rm -rf "$top/run"
mkdir -p "$top/run"
cp "$top"/examples/*.DBF "$top"/examples/*.DBT "$top/run/" 2>/dev/null || true
cd "$top/run"
exec "$top/build/bin/koral" "*.DBF"
