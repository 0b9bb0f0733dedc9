#!/usr/bin/env bash
# Unpacks the C files (.c and .h) of Debian's glibc-source into the folder
# named, once: a later run finds them there and does nothing.
#   bash tests/c_library_sources.sh build/release/tests/c-library-sources
set -euo pipefail
folder=$1
[ -f "$folder/.unpacked" ] && exit 0

tarball=$(ls /usr/src/glibc/glibc-*.tar.xz 2>/dev/null | head -n 1 || true)
if [ -z "$tarball" ]; then
  echo "Debian's glibc-source is not installed: run bash scripts/install-deps.sh as root." >&2
  exit 1
fi
rm -rf "$folder"
mkdir -p "$folder"
tar -xJf "$tarball" -C "$folder" --strip-components=1 --wildcards '*.c' '*.h'
touch "$folder/.unpacked"
