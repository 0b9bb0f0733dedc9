#!/usr/bin/env bash
# Compares what two builds of the console tools write, byte for byte, on the
# real sources: the Free Pascal tree and the C library's C, each joined into
# one file, in every output form. For a change that must keep the outputs as
# they were:
#   bash scripts/compare-outputs.sh OLD_BUILD NEW_BUILD [PASCAL_FILE C_FILE]
# where a build is a folder such as build/release (holding apps/paslex-cli).
# Without the two files, they are made from /usr/share/fpcsrc (Debian's
# fpc-source) and $ANALYZERS_C_SOURCES (the C library's unpacked sources) in
# the temporary folder, once. Prints one line per comparison; exits 1 when
# any differs.
set -euo pipefail

old=$1 new=$2
tmp=${TMPDIR:-/tmp}
pascal=${3:-$tmp/analyzers-bench-fpc.pas}
c=${4:-$tmp/analyzers-bench-libc.c}

join_sources() {  # folder target extensions...
  local folder=$1 target=$2
  shift 2
  [ -f "$target" ] && return
  local pattern=() first=1
  for extension in "$@"; do
    [ $first -eq 1 ] || pattern+=(-o)
    pattern+=(-name "*$extension")
    first=0
  done
  find "$folder" -type f \( "${pattern[@]}" \) -print0 | LC_ALL=C sort -z | xargs -0 cat >"$target.part"
  mv "$target.part" "$target"
}
join_sources /usr/share/fpcsrc "$pascal" .pas .pp
join_sources "${ANALYZERS_C_SOURCES:?name the folder of the C library sources}" "$c" .c

# A prefix of each for the forms that hold everything in memory.
head -c 20000000 "$pascal" | sed '$d' >"$tmp/compare-prefix.pas"
head -c 20000000 "$c" | sed '$d' >"$tmp/compare-prefix.c"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
# Runs the old build on a file to standard output, the new one to standard
# output or, when to_file is 1, to a file with -o (a report written to a
# file is made as its source is read once), and compares what they wrote.
compare_as() {  # to_file tool file args...
  local to_file=$1 tool=$2 file=$3
  shift 3
  local name="$tool $*"
  [ "$to_file" = 1 ] && name+=" -o FILE"
  name+=" $(basename "$file")"
  "$old/apps/$tool" "$@" "$file" >"$out/old" 2>"$out/old.err" || true
  if [ "$to_file" = 1 ]; then
    "$new/apps/$tool" "$@" -o "$out/new" "$file" 2>"$out/new.err" || true
  else
    "$new/apps/$tool" "$@" "$file" >"$out/new" 2>"$out/new.err" || true
  fi
  if cmp -s "$out/old" "$out/new" && cmp -s "$out/old.err" "$out/new.err"; then
    echo "same      $name ($(stat -c %s "$out/new") bytes)"
  else
    echo "DIFFERENT $name"
    status=1
  fi
}
compare() { compare_as 0 "$@"; }
compare_file() { compare_as 1 "$@"; }

for form in "" --utf8 --json; do
  compare paslex-cli "$pascal" $form
  compare ceqcheck-cli "$c" $form
  compare_file paslex-cli "$pascal" $form
  compare_file ceqcheck-cli "$c" $form
done
compare ceqcheck-cli "$c" --diagnostics
compare paslex-cli "$tmp/compare-prefix.pas" --html
compare ceqcheck-cli "$tmp/compare-prefix.c" --html
exit $status
