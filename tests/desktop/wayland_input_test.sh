#!/usr/bin/env bash
# On sway, with a person's pointer and keyboard (the compositor's virtual-pointer and
# virtual-keyboard interfaces, driven by the input tool with a US layout's key codes): a click on the
# program's icon in swaybar opens the window; a drag on its surface moves it; a click on the A key
# lays the key editor inside the window beside the key, where the screen shows it; the key B pressed
# there is captured; OK and Apply write it, and the keyboard (the emulator) then holds A as B.
# Pictures of the moved window and of the editor (grim).
#   wayland_input_test.sh BUILD-FOLDER INPUT-TOOL [PICTURE-FOLDER]
set -euo pipefail

build=$1
input_tool=$2
pictures=${3:-}
app_id=org.tavrin.Tavrin
# shellcheck disable=SC2034 # read by the harness: a busy machine starts a Qt program slowly
wait_seconds=20
# shellcheck source=../support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"
# shellcheck source=sway.sh
source "$(dirname "${BASH_SOURCE[0]}")/sway.sh"

emulator="$stage/bin/tolvex-emu"
emulator_socket="$work/runtime/emu.sock"
# shellcheck source=emulator_state.sh
source "$(dirname "${BASH_SOURCE[0]}")/emulator_state.sh"

skins="$stage/lib/tavrin/Skins"
person() { WAYLAND_DISPLAY="$work/compositor/wayland-1" "$input_tool" 1600x1000 "$@" || fail "input failed: $*"; }
# place SKIN-FILE KEY: the control's "x y width height" inside its window.
place() {
  local found
  found=$(grep -m1 "^$2=" "$skins/$1" | cut -d= -f2) || true
  [ -n "$found" ] || fail "no $2 in $1"
  IFS=, read -r px py pw ph _ <<<"$found"
  echo "$px $py $pw $ph"
}
# click_in SKIN-FILE KEY LEFT TOP: a click in the middle of that control of a window at LEFT,TOP.
click_in() {
  local px py pw ph
  read -r px py pw ph <<<"$(place "$1" "$2")"
  person click $(($3 + px + pw / 2)) $(($4 + py + ph / 2))
}
# screen_crop NAME X Y WIDTH HEIGHT: that part of the screen, as a picture in the work folder.
screen_crop() { WAYLAND_DISPLAY="$work/compositor/wayland-1" grim -g "$2,$3 ${4}x$5" -t ppm "$work/$1.ppm"; }

# The icon sits at the right end of swaybar, along the top of the screen above the workspace.
bar_height=$(swaymsg -t get_workspaces | python3 -c 'import json, sys; print(json.load(sys.stdin)[0]["rect"]["y"])')
[ "$bar_height" -gt 4 ] || fail "no bar above the workspace"
icon_click() {
  WAYLAND_DISPLAY="$work/compositor/wayland-1" grim -g "1200,0 400x$bar_height" -t ppm "$work/bar.ppm"
  # The middle of the rightmost run of columns that are not all the bar's own colour.
  python3 - "$work/bar.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(b"\n", 3)
width, height = map(int, parts[1].split())
pixels = parts[3]
def at(x, y):
    i = (y * width + x) * 3
    return pixels[i:i + 3]
background = at(width - 1, 0)
drawn = [any(at(x, y) != background for y in range(height)) for x in range(width)]
right = max((x for x in range(width) if drawn[x]), default=None)
if right is None:
    sys.exit(1)
left = right
while left > 0 and drawn[left - 1]:
    left -= 1
print(1200 + (left + right) // 2, height // 2)
PY
}
wait_for icon_click >/dev/null || fail "no icon in swaybar"
read -r icon_x icon_y <<<"$(icon_click)"
person click "$icon_x" "$icon_y"
wait_for floating Tavrin || fail "a click on the tray icon did not open the window"
sleep 0.5
read -r x y width height <<<"$(floating Tavrin)"

# A drag on the window's surface (its title line, where no control lies) moves it.
person drag $((x + 500)) $((y + 22)) $((x + 620)) $((y + 102))
moved() {
  local nx ny
  read -r nx ny _ <<<"$(floating Tavrin)"
  [ "$((nx - x))" -ge 100 ] && [ "$((nx - x))" -le 140 ] && [ "$((ny - y))" -ge 60 ] && [ "$((ny - y))" -le 100 ]
}
wait_for moved || fail "dragging the window from $x,$y left it at $(floating Tavrin)"
read -r x y width height <<<"$(floating Tavrin)"
picture wayland-moved-window "$x,$y ${width}x$height"

# The key editor, laid inside the window beside the A key, shows on the screen there.
read -r kx ky kw kh <<<"$(place Main.ini KEY_01E)"
click_in Main.ini KEY_01E "$x" "$y"
wait_for grep -q "key editor inside the window at" "$work/tavrin.log" || fail "a click on A did not open the key editor"
IFS=', x' read -r ex ey ew eh <<<"$(sed -n 's/.*key editor inside the window at //p' "$work/tavrin.log" | tail -n 1)"
if [ "$ex" -ne $((kx + kw)) ] && [ $((ex + ew)) -ne "$kx" ]; then
  fail "the editor at $ex,$ey ${ew}x$eh is not beside the key at $kx,$ky ${kw}x$kh"
fi
if [ "$ex" -lt 0 ] || [ "$ey" -lt 0 ] || [ $((ex + ew)) -gt "$width" ] || [ $((ey + eh)) -gt "$height" ]; then
  fail "the editor at $ex,$ey ${ew}x$eh does not lie inside the ${width}x$height window"
fi
sleep 0.5
picture wayland-key-editor "$x,$y ${width}x$height"
read -r ox oy ow oh <<<"$(place Composite.ini CONTROL_OK)"
screen_crop ok-button $((x + ex + ox)) $((y + ey + oy)) "$ow" "$oh"
python3 - "$work/ok-button.ppm" <<'PY' || fail "the screen does not show the editor's OK button where it was laid"
import sys
data = open(sys.argv[1], "rb").read().split(b"\n", 3)[3]
# The OK button is drawn in the skin's teal: far more green and blue than red.
teal = sum(1 for i in range(0, len(data), 3) if data[i + 1] > data[i] + 40 and data[i + 2] > data[i] + 40)
sys.exit(0 if teal * 3 > len(data) // 3 else 1)
PY

# B, pressed on the person's keyboard, is captured for A; OK keeps it and Apply writes it.
person key b
click_in Composite.ini CONTROL_OK $((x + ex)) $((y + ey))
wait_for grep -q "key editor closed" "$work/tavrin.log" || fail "OK did not close the key editor"
click_in Main.ini CONTROL2_APPLY "$x" "$y"

a=$(factory_place 020204)
applied() { local map; map=$(emulator_value keymaps); [ "${map:$a:6}" = 020205 ]; }
wait_for applied || { map=$(emulator_value keymaps); fail "the keyboard holds A as ${map:$a:6}, not B"; }
echo "On sway a person's pointer and keys open, move and edit the window, and the keyboard gets the key."
