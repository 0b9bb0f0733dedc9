#!/usr/bin/env bash
# The real paslex under a real X server: find its window by its caption,
# click 编译 on the empty editor and see the 提示 box, close it, then click
# 退出 and see the program end with status 0.
#   paslex_e2e.sh PATH_TO_PASLEX
set -euo pipefail

paslex=${1:?usage: $0 PATH_TO_PASLEX}
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (Debian packages xvfb and xdotool)" >&2; exit 1; }
done

if [ -z "${E2E_INSIDE_X:-}" ]; then
  export E2E_INSIDE_X=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$(realpath "$0")" "$@"
fi

export LANG=C.UTF-8
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$paslex" >"$log" 2>&1 &
pid=$!

fail() {
  echo "FAIL: $*" >&2
  cat "$log" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Waits for a window with this caption, and prints its id. A loaded machine
# may take a while to start the program.
window_named() {
  local id
  for _ in $(seq 1 "${WAIT_STEPS:-600}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Clicks at a point of a window's client area.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

main=$(window_named "Pascal代码词法分析器") || fail "no window with the caption Pascal代码词法分析器"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 692 ] && [ "$HEIGHT" = 533 ] || fail "client area is ${WIDTH}x$HEIGHT, not 692x533"

# 编译 is the second button of the bar: 75 by 25 at x 72, y 1. A click that
# comes before the window takes input is lost, so it is tried again.
box=""
for _ in $(seq 1 10); do
  click "$main" $((72 + 37)) 13
  box=$(WAIT_STEPS=50 window_named "提示") && break
done
[ -n "$box" ] || fail "compiling the empty editor showed no 提示 box"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 1 300); do
  xdotool search --onlyvisible --name "^提示\$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^提示\$" >/dev/null 2>&1 && fail "the 提示 box did not close"

# 退出: x 216.
click "$main" $((216 + 37)) 13
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "退出 did not end the program"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "paslex started, refused the empty editor with 提示, and ended with status 0"
