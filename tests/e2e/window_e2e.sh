#!/usr/bin/env bash
# A real program under a real X server, driven as a user drives it: find the
# window by its caption and check its client size; click 编译 on the empty
# editor and see the 提示 box; import SOURCE through the open dialog, compile,
# export through the save dialog, and check that the file holds exactly the
# report of the console tool; then click 退出 and see status 0.
#   window_e2e.sh PROGRAM CONSOLE_TOOL CAPTION WIDTHxHEIGHT SOURCE
set -euo pipefail

usage="usage: $0 PROGRAM CONSOLE_TOOL CAPTION WIDTHxHEIGHT SOURCE"
program=${1:?$usage} cli=${2:?$usage} caption=${3:?$usage} size=${4:?$usage} source=${5:?$usage}
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (Debian packages xvfb and xdotool)" >&2; exit 1; }
done

if [ -z "${E2E_INSIDE_X:-}" ]; then
  export E2E_INSIDE_X=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$(realpath "$0")" "$@"
fi

export LANG=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/log
# Imported under its own name: an open dialog may add its default extension.
imported=$work/$(basename "$source")
cp "$source" "$imported"
"$program" >"$log" 2>&1 &
pid=$!

fail() {
  echo "FAIL: $*" >&2
  cat "$log" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Waits for a window of the program with this caption (a pattern), and
# prints its id. A loaded machine may take a while to start the program.
window_named() {
  local id
  for _ in $(seq 1 "${WAIT_STEPS:-600}"); do
    kill -0 "$pid" 2>/dev/null || return 1
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until no window of the program has this caption; false if one stays.
window_gone() {
  for _ in $(seq 1 300); do
    xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Clicks the button of the bar at this x: each is 75 by 25 at y 1.
click_button() {
  xdotool mousemove --window "$main" $(($1 + 37)) 13 click 1
}

# Clicks a button until a window with this caption shows, and prints its id.
# A click that comes before the window takes input is lost, so it is tried
# again.
open_with() {
  local id
  for _ in $(seq 1 10); do
    click_button "$1"
    id=$(WAIT_STEPS=50 window_named "$2") && { echo "$id"; return 0; }
  done
  return 1
}

# Types a full file name into a file dialog and confirms it. A completion
# list may take the first Return, so Return is pressed until the dialog
# closes.
answer_dialog() {
  xdotool windowfocus --sync "$1" type --delay 20 "$2"
  for _ in $(seq 1 5); do
    xdotool windowfocus --sync "$1" key Return 2>/dev/null || true
    window_gone "$3" && return 0
  done
  return 1
}

main=$(window_named "$caption") || fail "no window with the caption $caption"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "${WIDTH}x$HEIGHT" = "$size" ] || fail "client area is ${WIDTH}x$HEIGHT, not $size"

# 编译 (x 72) on the empty editor.
box=$(open_with 72 "提示") || fail "compiling the empty editor showed no 提示 box"
xdotool windowfocus --sync "$box" key Return
window_gone "提示" || fail "the 提示 box did not close"

# 导入 (x 0), through the open dialog.
dialog=$(open_with 0 "选择原程序") || fail "导入 showed no open dialog"
answer_dialog "$dialog" "$imported" "选择原程序" || fail "the open dialog did not close"

# 编译, then 导出 (x 144) through the save dialog, whose caption is Qt's own.
click_button 72
dialog=$(open_with 144 "Save As") || fail "导出 showed no save dialog"
answer_dialog "$dialog" "$work/report.txt" "Save As" || fail "the save dialog did not close"
for _ in $(seq 1 100); do
  [ -f "$work/report.txt" ] && break
  sleep 0.1
done
"$cli" -o "$work/expected.txt" "$imported" || fail "$cli could not analyse the source"
cmp "$work/expected.txt" "$work/report.txt" || fail "the exported report differs from the console tool's"

# 退出 (x 216).
click_button 216
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "退出 did not end the program"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "$(basename "$program"): refused the empty editor, imported, compiled and exported the console tool's report, ended with status 0"
