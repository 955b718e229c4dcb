#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
need=()
for p in cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev libsqlite3-dev tmux strace sshfs openssh-sftp-server bindfs python3-dbf python3-dbfread libdbd-xbase-perl ghostscript poppler-utils dbview gdal-bin sqlite3 postgresql man-db groff dpkg-dev file; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
