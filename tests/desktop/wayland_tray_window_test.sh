#!/usr/bin/env bash
# The installed program natively on Wayland: sway, headless, with swaybar as the StatusNotifierItem
# tray host on the session bus, the emulator and the program all run as one unprivileged user (sway
# refuses root: "nobody" when the test runs as root). The program's icon registers with swaybar's
# watcher; activating it, as a click in swaybar does, opens the window, which sway floats with the
# desktop entry's app id inside the screen; swaybar's request for the menu (it shows no menus
# itself) shows the icon's menu as a small floating window; closing the window keeps the program in
# the tray, and tavrinctl quit ends it with exit code 0. Pictures of the desktop, the window and the
# menu (grim).
#   wayland_tray_window_test.sh BUILD-FOLDER [PICTURE-FOLDER]
set -euo pipefail

build=$1
pictures=${2:-}
app_id=org.tavrin.Tavrin
# shellcheck disable=SC2034 # read by the harness: a busy machine starts a Qt program slowly
wait_seconds=20
# shellcheck source=../support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

# shellcheck source=sway.sh
source "$(dirname "${BASH_SOURCE[0]}")/sway.sh"

call_item Activate 1590 10 >/dev/null
wait_for floating Tavrin || fail "activating the tray icon did not open a floating window"
read -r x y width height <<<"$(floating Tavrin)"
if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + width)) -gt 1600 ] || [ $((y + height)) -gt 1000 ]; then
  fail "the window ($x,$y ${width}x$height) does not lie inside the 1600x1000 screen"
fi
sleep 0.5
picture wayland-desktop
picture wayland-window "$x,$y ${width}x$height"

swaymsg "[app_id=$app_id] kill" >/dev/null
wait_for no_window Tavrin || fail "closing the window did not hide it"
kill -0 "$tavrin" 2>/dev/null || fail "closing the window ended the program"

call_item ContextMenu 1590 10 >/dev/null
wait_for floating tavrin || fail "swaybar's menu request did not show the icon's menu"
sleep 0.3
read -r x y width height <<<"$(floating tavrin)"
picture wayland-tray-menu "$x,$y ${width}x$height"
swaymsg "[app_id=$app_id] kill" >/dev/null
wait_for no_window tavrin || fail "the menu did not close"

"${session[@]}" "$stage/bin/tavrinctl" quit >"$work/quit.log" 2>&1 || fail "tavrinctl quit failed"
wait_for bash -c "! kill -0 $tavrin" || fail "the program did not end on tavrinctl quit"
wait "$tavrin" || fail "the program ended with status $?"
echo "On sway the program runs natively, its tray icon answers and its window floats."
