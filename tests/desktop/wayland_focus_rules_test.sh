#!/usr/bin/env bash
# The keyboard's profile follows the application in front on Wayland: sway, headless, as the
# compositor (run as an unprivileged user, as sway must be: "nobody" when the test runs as root),
# two foot terminals of different app ids focused in turn with swaymsg, and the keyboard (the
# emulator) runs the profile each one's rule names; a third one no rule names brings the
# "otherwise" profile back. The program draws offscreen and hears of the windows from the compositor,
# which also lists them all for the rules dialog's pick (read through the same code by a probe).
#   wayland_focus_rules_test.sh BIN-FOLDER WINDOWS-PROBE
set -euo pipefail

bin=$1
probe=$2
# shellcheck source=../support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

# The compositor's user, and its runtime folder inside ours (which it may pass through).
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(runuser -u nobody --)
  chmod 711 "$work"
fi
mkdir -p "$work/compositor" "$work/compositor-home"
chmod 700 "$work/compositor"
[ ${#as_user[@]} -eq 0 ] || chown nobody "$work/compositor" "$work/compositor-home"
desktop=(env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/compositor" HOME="$work/compositor-home")

: >"$work/sway.conf"
"${as_user[@]}" "${desktop[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
sway_socket() { ls "$work"/compositor/sway-ipc.*.sock; }
wait_for test -S "$work/compositor/wayland-1" || fail "sway did not start"
wait_for sway_socket || fail "sway's control socket did not appear"
pids+=("$(pgrep -f "sway -c $work/sway.conf" | head -n 1)")
swaymsg() { command swaymsg -s "$(sway_socket)" "$@"; }

# terminal APP-ID: a foot terminal of that app id.
terminal() {
  "${as_user[@]}" "${desktop[@]}" WAYLAND_DISPLAY=wayland-1 foot --app-id="$1" sleep 600 >>"$work/foot.log" 2>&1 &
  pids+=($!)
  has_window() { swaymsg -t get_tree | grep -q "\"app_id\": \"$1\""; }
  wait_for has_window "$1" || fail "no $1 window"
}
terminal gamewin
terminal editwin
terminal otherwin

"$bin/tolvex-emu" --socket "$work/emu.sock" --state "$work/state.json" >"$work/emu.log" 2>&1 &
pids+=($!)
wait_for "$bin/tolvex-emu" ctl "$work/emu.sock" status || fail "the emulator did not start"
mkdir -p "$work/home/.config/Tavrin_Halvern" "$work/runtime"
chmod 700 "$work/runtime"
printf 'app gamewin = 2\napp editwin = 3\notherwise = 1\n' >"$work/home/.config/Tavrin_Halvern/profile-rules.txt"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TAVRIN_TRACE=1 TOLVEX_EMULATOR="$work/emu.sock" \
  QT_QPA_PLATFORM=offscreen WAYLAND_DISPLAY="$work/compositor/wayland-1" "$bin/tavrin" /Start >"$work/tavrin.log" 2>&1 &
pids+=($!)
wait_for grep -q "following the application in front" "$work/tavrin.log" ||
  fail "the program does not follow the application in front on sway"

keyboard_profile() {
  local settings
  settings=$("$bin/tolvex-emu" ctl "$work/emu.sock" dump | sed -n 's/^  "settings": "\([0-9a-f]*\)".*/\1/p')
  echo $((16#${settings:4:2} + 1))
}
profile_is() { [ "$(keyboard_profile)" = "$1" ]; }
front() { swaymsg "[app_id=$1] focus" >>"$work/swaymsg.log"; }

front gamewin
wait_for profile_is 2 || fail "gamewin in front did not make profile 2 run (it runs $(keyboard_profile))"
front editwin
wait_for profile_is 3 || fail "editwin in front did not make profile 3 run (it runs $(keyboard_profile))"
front otherwin
wait_for profile_is 1 || fail "a window no rule names did not bring profile 1 back (it runs $(keyboard_profile))"
front gamewin
wait_for profile_is 2 || fail "gamewin in front again did not make profile 2 run (it runs $(keyboard_profile))"

# The windows to pick from: every terminal, by its app id and title, and the one in front.
WAYLAND_DISPLAY="$work/compositor/wayland-1" "$probe" >"$work/windows.txt" 2>>"$work/probe.log" ||
  fail "the compositor's windows could not be listed"
for app in gamewin editwin otherwin; do
  grep -q "^$app"$'\t'"." "$work/windows.txt" || fail "$app is not listed with its title: $(cat "$work/windows.txt")"
done
grep -qx "front gamewin" "$work/windows.txt" || fail "the window in front is not gamewin: $(cat "$work/windows.txt")"
echo "The keyboard's profile followed the application in front on sway."
