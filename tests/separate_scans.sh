#!/usr/bin/env bash
# Each program carries its own scan and not the other's.
#   separate_scans.sh PASCAL_PROGRAM... -- C_PROGRAM...
set -uo pipefail

# Checks that a program holds the symbol `own` and not `other`.
check() {
  local program=$1 own=$2 other=$3 symbols
  symbols=$(nm -C "$program") || { echo "cannot read the symbols of $program"; return 1; }
  grep -q "$own" <<<"$symbols" || { echo "$program lacks $own"; return 1; }
  if grep -q "$other" <<<"$symbols"; then echo "$program holds $other"; return 1; fi
}

status=0
while [ "$1" != "--" ]; do check "$1" ScanPascal ScanIfConditions || status=1; shift; done
shift
for program in "$@"; do check "$program" ScanIfConditions ScanPascal || status=1; done
exit $status
