# Shared by the desktop tests, sourced with $bin, $shot and $pictures set: a work folder cleaned up
# on exit, waiting and failing, pictures, a display of our own with trayer as its tray host, the
# keyboard emulator, and the real program started with "/Start" and followed to the tray.

# shellcheck source=../support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

# picture NAME [WINDOW-ID | X,Y,WIDTH,HEIGHT]
picture() {
  [ -n "$pictures" ] || return 0
  mkdir -p "$pictures"
  "$shot" "$pictures/$1.png" ${2:+"$2"} 2>/dev/null || echo "no picture $1" >&2
}

# shellcheck source=display.sh
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
# shellcheck source=windows.sh
source "$(dirname "${BASH_SOURCE[0]}")/windows.sh"
start_xvfb
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb

start_trayer

start_emulator "$bin"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TAVRIN_TRACE=1 TOLVEX_EMULATOR="$work/emu.sock" "$bin/tavrin" /Start \
  >"$work/tavrin.log" 2>&1 &
tavrin=$!
pids+=($tavrin)
wait_for grep -q "tray icon 141" "$work/tavrin.log" || fail "the keyboard was not followed to the tray"

# The tray icon: the program's small window embedded in the tray host; sets icon_x and icon_y to
# a point on it.
find_icon() {
  local host icon=
  for host in $(xdotool search --class trayer 2>/dev/null); do
    icon=$(xwininfo -tree -id "$host" | awk '/"tavrin": \("tavrin" "tavrin"\)/ {
      split($(NF-1), size, /[x+]/); if (size[1] < 64) { print $NF; exit } }')
    [ -n "$icon" ] && break
  done
  [ -n "$icon" ] || return 1
  IFS=+ read -r _ icon_x icon_y <<<"$icon"
  icon_x=$((icon_x + 11))
  icon_y=$((icon_y + 15))
}

# choose_in_menu N: opens the window's menu (☰) and takes its Nth item by the keyboard.
choose_in_menu() {
  click_control Main.ini CONTROL_MENU "$window"
  sleep 0.3
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
}

# control_look KEY NAME: a picture of the control that the skin places at KEY in the main window,
# taken on the screen into NAME; looks_differ and looks_same compare the control's look now with it.
control_look() {
  local bx by bw bh
  IFS=, read -r bx by bw bh _ <<<"$(grep -m1 "^$1=" "$bin/Skins/Main.ini" | cut -d= -f2)"
  "$shot" "$work/$2.png" "$((X + bx)),$((Y + by)),$bw,$bh" 2>>"$work/shot.log" || fail "no picture of $1"
}
looks_differ() {
  control_look "$1" now
  ! cmp -s "$work/now.png" "$work/$2.png"
}
looks_same() {
  control_look "$1" now
  cmp -s "$work/now.png" "$work/$2.png"
}

emulator="$bin/tolvex-emu"
emulator_socket="$work/emu.sock"
# shellcheck source=emulator_state.sh
source "$(dirname "${BASH_SOURCE[0]}")/emulator_state.sh"

# openbox as the window manager, for tests that need windows activated as a desktop does.
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
  wait_for wm_running || fail "openbox did not start"
}
# The profile the keyboard runs, 1-3, from the third byte of its settings; profile_is N.
keyboard_profile() { echo $((16#$(emulator_value settings | cut -c5-6) + 1)); }
profile_is() { [ "$(keyboard_profile)" = "$1" ]; }
# Opens the window from the tray icon; sets window and X, Y (its place on the screen).
open_window() {
  wait_for find_icon || fail "no tray icon in the tray host"
  xdotool mousemove "$icon_x" "$icon_y" click --repeat 2 --delay 80 1
  wait_for xdotool search --onlyvisible --name '^Tavrin$' || fail "double-clicking the tray icon did not show the window"
  window=$(xdotool search --onlyvisible --name '^Tavrin$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# open_editor KEY-IN-MAIN.INI TITLE: clicks the key's button; sets editor.
open_editor() {
  click_control Main.ini "$1" "$window"
  wait_for xdotool search --onlyvisible --name "^$2\$" || fail "clicking $1 did not open the key editor"
  editor=$(xdotool search --onlyvisible --name "^$2\$" | head -n 1)
  sleep 0.3
}
close_editor() {
  click_control Composite.ini CONTROL_OK "$editor"
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "OK did not close the key editor of $1"
}

