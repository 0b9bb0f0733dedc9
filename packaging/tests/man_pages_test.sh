#!/usr/bin/env bash
# Every manual page renders without a single warning, as man shows it on an
# 80-column terminal and as groff with every warning on sees it, and lexgrog
# finds its NAME line (the line whatis and apropos show).
#   man_pages_test.sh PAGE...
# A page below .../man/LANG/man1/ is set by the rules of LANG, as man-db
# does with installed pages.
set -uo pipefail
for tool in man groff lexgrog; do
  command -v "$tool" >/dev/null || { echo "$tool not found: install man-db and groff-base"; exit 1; }
done
[ $# -gt 0 ] || { echo "usage: $0 PAGE..."; exit 2; }

status=0
fail() { echo "$page: $*"; status=1; }
for page in "$@"; do
  [ -s "$page" ] || { fail "missing or empty"; continue; }
  name=$(basename "$page" .1)
  macros=(-man)
  case "$page" in */man/zh_CN/man1/*) macros+=(-mzh) ;; esac

  errors=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$errors" ] || fail "man warns:"$'\n'"$errors"

  errors=$(LC_ALL=C.UTF-8 groff -ww -k "${macros[@]}" -Tutf8 -z "$page" 2>&1)
  [ -z "$errors" ] || fail "groff warns:"$'\n'"$errors"

  whatis=$(LC_ALL=C.UTF-8 lexgrog "$page" 2>&1)
  [[ "$whatis" == "$page: \"$name - "?*'"' ]] || fail "lexgrog finds no NAME line \"$name - ...\": $whatis"

  cmp -s <(gzip -dc "$page.gz") "$page" || fail "$page.gz is not the compressed page"
done
exit $status
