#!/usr/bin/env bash
# The installed program on a real X desktop without a tray host (as plain GNOME has none): a start
# from the application menu shows the window; the first close asks whether the program keeps running
# without a window, and Enter (the default, No: do not end it) keeps it running and is remembered;
# a second start shows the window again, a second close asks nothing, and the desktop entry's Quit
# action ends the program with exit code 0.
#   no_tray_test.sh BUILD-FOLDER SCREENSHOT-TOOL [PICTURE-FOLDER]
set -euo pipefail

build=$1
shot=$2
pictures=${3:-}
# shellcheck disable=SC2034 # the skin files that windows.sh reads
bin=$build/bin
app_id=org.tavrin.Tavrin

# A busy machine starts a Qt program slowly.
# shellcheck disable=SC2034 # read by the harness
wait_seconds=20
# shellcheck source=../support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

stage="$work/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
entry="$stage/share/applications/$app_id.desktop"
menu_command=$(sed -n '/^\[Desktop Entry\]/,/^\[/ s/^Exec=//p' "$entry")
quit_command=$(sed -n '/^\[Desktop Action Quit\]/,/^\[/ s/^Exec=//p' "$entry")
[ -n "$quit_command" ] || fail "the desktop entry has no Quit action"

# shellcheck source=display.sh
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
# shellcheck source=windows.sh
source "$(dirname "${BASH_SOURCE[0]}")/windows.sh"
picture() {
  [ -n "$pictures" ] || return 0
  mkdir -p "$pictures"
  "$shot" "$pictures/$1.png" ${2:+"$2"} 2>/dev/null || echo "no picture $1" >&2
}
start_xvfb
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

start_emulator "$stage/bin"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
export TOLVEX_EMULATOR="$work/emu.sock" PATH="$stage/bin:$PATH"

# The main window: of the program's name, as message boxes are, but wider than any of them.
shown() {
  # shellcheck disable=SC2034 # set by the geometry's eval
  local found WIDTH HEIGHT X Y SCREEN
  for found in $(xdotool search --onlyvisible --name '^Tavrin$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$found")"
    [ "$WIDTH" -ge 1000 ] && { window=$found; return 0; }
  done
  return 1
}
TAVRIN_TRACE=1 sh -c "exec $menu_command" >"$work/tavrin.log" 2>&1 &
tavrin=$!
pids+=("$tavrin")
wait_for shown || fail "a start from the menu without a tray did not show the window"
sleep 0.3
picture no-tray-window "$window"

click_control Main.ini CONTROL_CANCEL "$window"
wait_for message_box || fail "closing the window without a tray asked nothing"
sleep 0.3
picture no-tray-question "$(message_box)"
answer_box Return
sleep 0.5
kill -0 "$tavrin" 2>/dev/null || fail "keeping the program running ended it"
! shown || fail "the window did not close"
grep -rqs "WithoutTray=keep" "$HOME/.config" || fail "the answer was not remembered"

timeout 10 sh -c "exec $menu_command" >"$work/menu.log" 2>&1 || fail "a second start failed"
wait_for shown || fail "a second start did not show the running program's window"
click_control Main.ini CONTROL_CANCEL "$window"
hidden() { ! shown; }
wait_for hidden || fail "the window did not close the second time"
sleep 1
no_message_box || fail "the remembered answer was asked again"

sh -c "exec $quit_command" >"$work/quit.log" 2>&1 || fail "the Quit action ($quit_command) failed"
wait_for bash -c "! kill -0 $tavrin" || fail "the program did not end on the Quit action"
wait "$tavrin" || fail "the program ended with status $?"
echo "Without a tray the program is reachable and ends from its entry."
