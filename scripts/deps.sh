#!/usr/bin/env bash
# Installs the Debian packages that are missing. Without arguments: what
# building and running koral needs (compiler, CMake, ncursesw). With
# --tests: also what the test suite and the benchmarks need (GoogleTest,
# Google Benchmark, tmux, the independent dBASE readers, Ghostscript,
# sqlite3, PostgreSQL, strace and the FUSE file systems, chromium (the
# browser that opens dbfkit html's pages), the manual-page and
# packaging tools, lintian).
set -euo pipefail
build=(cmake g++ make pkg-config libncurses-dev)
tests=(libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev tmux strace sshfs openssh-sftp-server bindfs
       python3-dbf python3-dbfread
       libdbd-xbase-perl ghostscript poppler-utils dbview gdal-bin sqlite3 postgresql man-db groff
       dpkg-dev file lintian chromium)
wanted=("${build[@]}")
case "${1:-}" in
  "") ;;
  --tests) wanted+=("${tests[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
need=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
