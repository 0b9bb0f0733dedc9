#!/usr/bin/env bash
# A real program under a real X server with a window manager, driven as a
# user drives it:
#  - find the window by its caption and check its client size;
#  - click 编译 on the empty editor and see the 提示 box, wide enough for its
#    caption;
#  - maximise the window and restore it;
#  - import SOURCE through the open dialog; compile; type into the editor:
#    the marks of the compile stay on screen (with "marks", there must be
#    navy and green ones); import it again: the editor must look exactly as
#    after the first import, pixel for pixel;
#  - compile, export through the save dialog, whose caption is Chinese, and
#    check that the file holds exactly the report of the console tool;
#  - click 退出 and see status 0;
#  - start the program with SOURCE on its command line: compiled and
#    exported, the report is the same again.
# With SCREENSHOTS=FOLDER the screens along the way are kept there.
#   window_e2e.sh PROGRAM CONSOLE_TOOL CAPTION WIDTHxHEIGHT SOURCE marks|nomarks
set -euo pipefail

usage="usage: $0 PROGRAM CONSOLE_TOOL CAPTION WIDTHxHEIGHT SOURCE marks|nomarks"
program=${1:?$usage} cli=${2:?$usage} caption=${3:?$usage} size=${4:?$usage} source=${5:?$usage} marks=${6:?$usage}
for tool in xvfb-run xdotool openbox wmctrl; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (Debian packages xvfb, xdotool, openbox, wmctrl)" >&2; exit 1; }
done
# Debian's own Python, which has the picture library (python3-pil).
python=/usr/bin/python3
"$python" -c "import PIL" 2>/dev/null || { echo "$python with PIL is needed (Debian package python3-pil)" >&2; exit 1; }

if [ -z "${E2E_INSIDE_X:-}" ]; then
  export E2E_INSIDE_X=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$(realpath "$0")" "$@"
fi

export LANG=C.UTF-8
work=$(mktemp -d)
# The programs' settings (精确检查) are the test's own: none of the user's.
export XDG_CONFIG_HOME=$work/config
shots=${SCREENSHOTS:-$work/shots}
mkdir -p "$shots"
pid=
wm=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
log=$work/log
# Imported under its own name: an open dialog may add its default extension.
imported=$work/$(basename "$source")
cp "$source" "$imported"

fail() {
  echo "FAIL: $*" >&2
  cat "$log" >&2 2>/dev/null || true
  exit 1
}

openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
for _ in $(seq 1 100); do
  wmctrl -m >/dev/null 2>&1 && break
  sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start"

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

# The size of a window, as WIDTHxHEIGHT.
size_of() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "${WIDTH}x$HEIGHT"
}

# Waits until a window has this size (a pattern); false if it does not come.
size_becomes() {
  for _ in $(seq 1 100); do
    [[ $(size_of "$1") == $2 ]] && return 0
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

# Saves a picture of the screen, or of a stretch of it (X Y WIDTH HEIGHT).
screenshot() {
  "$python" - "$@" <<'EOF'
import os, sys
from PIL import ImageGrab
name = sys.argv[1]
box = tuple(int(v) for v in sys.argv[2:6]) if len(sys.argv) > 2 else None
image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"])
if box:
    x, y, w, h = box
    image = image.crop((x, y, x + w, y + h))
image.save(name)
EOF
}

# A picture of the Source editor, with the pointer out of its way.
editor_shot() {
  xdotool mousemove --window "$main" 600 13
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
  screenshot "$1" "$X" $((Y + 27)) 353 487
}

start() {
  "$program" "$@" >>"$log" 2>&1 &
  pid=$!
  main=$(window_named "$caption") || fail "no window with the caption $caption"
}

stop() {
  click_button 216  # 退出
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "退出 did not end the program"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || fail "the program ended with status $status"
}

# Compiles, exports through the save dialog to this file, and checks that it
# holds the console tool's report.
compile_and_export() {
  click_button 72  # 编译
  dialog=$(open_with 144 "另存为") || fail "导出 showed no save dialog with a Chinese caption"
  answer_dialog "$dialog" "$1" "另存为" || fail "the save dialog did not close"
  for _ in $(seq 1 100); do
    [ -f "$1" ] && break
    sleep 0.1
  done
  cmp "$work/expected.txt" "$1" || fail "the exported report differs from the console tool's"
}

"$cli" -o "$work/expected.txt" "$imported" || fail "$cli could not analyse the source"

start
[ "$(size_of "$main")" = "$size" ] || fail "client area is $(size_of "$main"), not $size"

# 编译 (x 72) on the empty editor: the 提示 box, its caption whole.
box=$(open_with 72 "提示") || fail "compiling the empty editor showed no 提示 box"
width=$(size_of "$box" | cut -dx -f1)
[ "$width" -ge 200 ] || fail "the 提示 box is only $width pixels wide"
xdotool windowfocus --sync "$box" key Return
window_gone "提示" || fail "the 提示 box did not close"

# Maximised, the window takes the screen; restored, its designed size.
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
size_becomes "$main" "1[0-9][0-9][0-9]x[5-9][0-9][0-9]" || fail "maximised, the window is $(size_of "$main")"
sleep 1
screenshot "$shots/maximised.png"
wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
size_becomes "$main" "$size" || fail "restored, the window is $(size_of "$main"), not $size"

# 导入 (x 0), through the open dialog; compile; import again: the same look.
dialog=$(open_with 0 "选择原程序") || fail "导入 showed no open dialog"
screenshot "$shots/open-dialog.png"
answer_dialog "$dialog" "$imported" "选择原程序" || fail "the open dialog did not close"
editor_shot "$shots/imported.png"
click_button 72
sleep 1
screenshot "$shots/compiled.png"

# A keystroke after the compile, at the end of the text: the marks stay.
xdotool mousemove --window "$main" 150 200 click 1 key ctrl+End
editor_shot "$shots/compiled-editor.png"
xdotool mousemove --window "$main" 150 200 click 1 key ctrl+End type --delay 50 "xyz"
editor_shot "$shots/typed.png"
"$python" - "$shots/compiled-editor.png" "$shots/typed.png" "$marks" <<'EOF' || fail "after a keystroke the marks of the compile are no longer on the screen"
import sys
from PIL import Image

def marked(name):
    navy = green = 0
    for r, g, b in Image.open(name).convert("RGB").getdata():
        if b - r > 40 and abs(r - g) < 20:
            navy += 1
        elif g - r > 40 and abs(r - b) < 20:
            green += 1
    return navy, green

before, after = marked(sys.argv[1]), marked(sys.argv[2])
print(f"navy and green pixels: {before} after the compile, {after} after a keystroke")
if sys.argv[3] == "marks" and min(before) == 0:
    sys.exit(1)
sys.exit(0 if all(a >= b * 0.95 for a, b in zip(after, before)) else 1)
EOF
dialog=$(open_with 0 "选择原程序") || fail "导入 showed no open dialog the second time"
answer_dialog "$dialog" "$imported" "选择原程序" || fail "the open dialog did not close the second time"
editor_shot "$shots/imported-again.png"
"$python" - "$shots/imported.png" "$shots/imported-again.png" <<'EOF' || fail "after import, compile, import the editor looks different from after the first import"
import sys
from PIL import Image, ImageChops
first, again = (Image.open(name).convert("RGB") for name in sys.argv[1:3])
sys.exit(0 if first.size == again.size and ImageChops.difference(first, again).getbbox() is None else 1)
EOF

# 编译 and 导出 (x 144): the console tool's report.
compile_and_export "$work/report.txt"
stop

# The source named on the command line.
start "$imported"
sleep 1
compile_and_export "$work/report2.txt"
stop
echo "$(basename "$program"): refused the empty editor, maximised and restored, kept its marks through a keystroke, imported twice alike, exported the console tool's report, took a file from its command line, ended with status 0"
