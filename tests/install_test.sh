#!/usr/bin/env bash
# `cmake --install` puts everything in its usual place: the programs, the
# desktop entries, the icons, the AppStream metadata, the manual pages in
# English and Simplified Chinese, and the Debian copyright file and changelog.
#   install_test.sh BUILD_FOLDER
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
umask 022
cmake --install "$1" --prefix "$prefix" >/dev/null

status=0
fail() { echo "$*"; status=1; }
expect() {
  [ -f "$prefix/$1" ] || fail "missing: $1"
}
# The line KEY=... of an installed file.
line() { awk -v key="$2=" 'index($0, key) == 1 { print; exit }' "$prefix/$1" 2>/dev/null || true; }
expect_line() {
  local file=$1 expected=$2
  [ "$(line "$file" "${expected%%=*}")" = "$expected" ] || fail "$file: want '$expected', have '$(line "$file" "${expected%%=*}")'"
}
# Compressed as Debian wants: gzip, best compression (XFL 2), no file name
# stored (FLG without FNAME), no time stamp (MTIME 0).
expect_gzip_9n() {
  local file=$prefix/$1
  [ -f "$file" ] || return 0
  gzip -t "$file" 2>/dev/null || { fail "$1: not gzip"; return 0; }
  local header
  header=$(od -An -tx1 -N10 "$file" | tr -d ' \n')
  [ "${header:0:6}" = "1f8b08" ] || fail "$1: not deflate"
  [ $((0x${header:6:2} & 0x08)) -eq 0 ] || fail "$1: stores a file name (gzip without -n)"
  [ "${header:8:8}" = "00000000" ] || fail "$1: stores a time stamp (gzip without -n)"
  [ "${header:16:2}" = "02" ] || fail "$1: not compressed with -9"
}

# program  its desktop entry's Name[zh_CN] (the window caption)  the media types of its sources
while read -r program caption types; do
  expect "bin/$program"
  expect "bin/$program-cli"
  [ -x "$prefix/bin/$program" ] && [ -x "$prefix/bin/$program-cli" ] || fail "bin/$program*: not executable"

  entry=share/applications/$program.desktop
  expect "$entry"
  expect_line "$entry" "Exec=$program %f"
  expect_line "$entry" "Icon=$program"
  expect_line "$entry" "Name[zh_CN]=${caption//_/ }"
  # It claims no media type: a desktop that picks a default application by
  # name would pick it over the user's editor. It opens a file all the same,
  # from "Open With" and from the command line.
  [ -z "$(line "$entry" MimeType)" ] || fail "$entry: claims media types"
  for size in 16 32 48 128 256; do expect "share/icons/hicolor/${size}x${size}/apps/$program.png"; done

  metainfo=share/metainfo/io.github.paslex.$program.metainfo.xml
  expect "$metainfo"
  grep -q "<launchable type=\"desktop-id\">$program.desktop</launchable>" "$prefix/$metainfo" 2>/dev/null ||
    fail "$metainfo: does not launch $program.desktop"

  for page in "$program" "$program-cli"; do
    for folder in man1 zh_CN/man1; do
      expect "share/man/$folder/$page.1.gz"
      expect_gzip_9n "share/man/$folder/$page.1.gz"
    done
  done
done <<'TABLE'
paslex    Pascal代码词法分析器    text/x-pascal;
ceqcheck  C语言_==_错误分析器     text/x-csrc;text/x-chdr;
TABLE

# Sources keep opening in the user's editor: the default for each type, as
# xdg-mime finds it in a plain session, is an editor's, whatever its name
# sorts before or after.
if command -v xdg-mime >/dev/null && command -v update-desktop-database >/dev/null; then
  for editor in 0editor zeditor; do
    data=$(mktemp -d)
    mkdir -p "$data/applications"
    cp "$prefix"/share/applications/*.desktop "$data/applications/"
    printf '[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %%F\nMimeType=%s\n' \
      'text/x-csrc;text/x-chdr;text/x-pascal;text/plain;' >"$data/applications/$editor.desktop"
    update-desktop-database "$data/applications"
    for type in text/x-csrc text/x-chdr text/x-pascal; do
      default=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        HOME="$data" XDG_CONFIG_HOME="$data/config" XDG_CONFIG_DIRS="$data/config" XDG_DATA_HOME="$data/home" \
        XDG_DATA_DIRS="$data" xdg-mime query default "$type")
      [ "$default" = "$editor.desktop" ] || fail "xdg-mime: $type opens with '$default', not the editor's $editor.desktop"
    done
    rm -rf "$data"
  done
else
  fail "xdg-mime or update-desktop-database not found: install xdg-utils and desktop-file-utils"
fi

# The installed metadata and desktop entries agree: each component's desktop
# entry is there.
if command -v appstreamcli >/dev/null; then
  tree=$(appstreamcli validate-tree --no-net --pedantic "$prefix" 2>&1) && ! grep -Eq '^ *[EWIP]: ' <<<"$tree" ||
    fail "appstreamcli validate-tree:"$'\n'"$tree"
else
  fail "appstreamcli not found: install appstream (scripts/install-deps.sh does)"
fi

doc=share/doc/paslex-ceqcheck
expect "$doc/copyright"
head -1 "$prefix/$doc/copyright" 2>/dev/null |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "$doc/copyright: not in the machine-readable format"
expect "$doc/changelog.gz"
expect_gzip_9n "$doc/changelog.gz"
gzip -dc "$prefix/$doc/changelog.gz" 2>/dev/null | head -1 | grep -q '^paslex-ceqcheck (' ||
  fail "$doc/changelog.gz: not a Debian changelog of paslex-ceqcheck"

# Programs rwxr-xr-x, everything else rw-r--r--.
while read -r mode path; do
  case "$path" in
    bin/*) [ "$mode" = 755 ] || fail "$path: mode $mode, want 755" ;;
    *) [ "$mode" = 644 ] || fail "$path: mode $mode, want 644" ;;
  esac
done < <(cd "$prefix" && find . -type f -printf '%m %P\n')
exit $status
