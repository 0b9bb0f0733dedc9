#!/usr/bin/env bash
# `cmake --install` puts the programs, the desktop entries and the icons in
# their freedesktop places.
#   install_test.sh BUILD_FOLDER
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

status=0
expect() {
  [ -e "$prefix/$1" ] || { echo "missing: $1"; status=1; }
}
for program in paslex ceqcheck; do
  expect "bin/$program"
  expect "bin/$program-cli"
  expect "share/applications/$program.desktop"
  for size in 16 32 48 128 256; do expect "share/icons/hicolor/${size}x${size}/apps/$program.png"; done
  grep -q "^Exec=$program\$" "$prefix/share/applications/$program.desktop" || { echo "$program.desktop: no Exec=$program"; status=1; }
done
exit $status
