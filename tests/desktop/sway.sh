# Shared by the tests on sway, sourced after the harness with $build and $pictures set and $app_id
# the desktop entry's: the installed program natively on Wayland, with sway headless and swaybar as
# the StatusNotifierItem tray host on the session bus, and the emulator; all run as one unprivileged
# user (sway refuses root: "nobody" when the test runs as root). Starts the program with "/Start" and
# follows it into the tray; sets tavrin (its process), program (the one on this compositor) and
# service (its icon's bus name and path).

stage="$work/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
chmod -R a+rX "$stage"

# The session's user, and its folders inside ours (which it may pass through).
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(runuser -u nobody --)
  chmod 711 "$work"
fi
mkdir -p "$work/compositor" "$work/home" "$work/runtime"
chmod 700 "$work/compositor" "$work/runtime"
[ ${#as_user[@]} -eq 0 ] || chown nobody "$work/compositor" "$work/home" "$work/runtime"

printf 'output HEADLESS-1 resolution 1600x1000\nbar {\n  position top\n  tray_output *\n}\n' >"$work/sway.conf"
chmod 644 "$work/sway.conf"
"${as_user[@]}" env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/compositor" HOME="$work/home" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  dbus-run-session -- sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
sway_pid() { pgrep -f "^sway -c $work/sway.conf"; }
wait_for sway_pid || fail "sway did not start"
pids+=("$(sway_pid)")
wait_for test -S "$work/compositor/wayland-1" || fail "sway's Wayland socket did not appear"
sway_socket() { ls "$work"/compositor/sway-ipc.*.sock; }
wait_for sway_socket || fail "sway's control socket did not appear"
swaymsg() { command swaymsg -s "$(sway_socket)" "$@"; }
bus=$(tr '\0' '\n' <"/proc/$(sway_pid)/environ" | sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p')
[ -n "$bus" ] || fail "no session bus"
session=("${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  DBUS_SESSION_BUS_ADDRESS="$bus" WAYLAND_DISPLAY="$work/compositor/wayland-1" TOLVEX_EMULATOR="$work/runtime/emu.sock")
gdbus() { "${session[@]}" gdbus "$@"; }
watcher() {
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1"
}
wait_for watcher IsStatusNotifierHostRegistered || fail "swaybar did not become the tray host"

"${session[@]}" "$stage/bin/tolvex-emu" --socket "$work/runtime/emu.sock" --state "$work/runtime/state.json" \
  >"$work/emu.log" 2>&1 &
pids+=($!)
wait_for "$stage/bin/tolvex-emu" ctl "$work/runtime/emu.sock" status || fail "the emulator did not start"

# At login: natively on Wayland (Qt picks its platform from the session), into the tray.
"${session[@]}" TAVRIN_TRACE=1 "$stage/bin/tavrin" /Start >"$work/tavrin.log" 2>&1 &
tavrin=$!
pids+=("$tavrin")
wait_for grep -q "tray icon 141" "$work/tavrin.log" || fail "the keyboard was not followed to the tray"
# This test's program among those of tests running beside it: the one on this compositor.
program_pid() {
  local pid
  for pid in $(pgrep -x tavrin); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WAYLAND_DISPLAY=$work/compositor/wayland-1" &&
      { echo "$pid"; return 0; }
  done
  return 1
}
program=$(program_pid) || fail "the program's process was not found"
grep -q "wayland" "/proc/$program/maps" || fail "the program does not run on Qt's Wayland platform"
item() { watcher RegisteredStatusNotifierItems | grep -o "'[^']*'" | tr -d "'" | grep -m1 StatusNotifierItem; }
wait_for item || fail "the icon did not register with the tray host"
service=$(item)
call_item() { gdbus call --session -d "${service%%/*}" -o "/${service#*/}" -m "org.kde.StatusNotifierItem.$1" "$2" "$3"; }

picture() {
  [ -n "$pictures" ] || return 0
  mkdir -p "$pictures"
  WAYLAND_DISPLAY="$work/compositor/wayland-1" grim ${2:+-g "$2"} "$pictures/$1.png" 2>>"$work/grim.log" ||
    echo "no picture $1" >&2
}
# floating NAME: the rectangle "x y width height" of a floating window of that name and the app id.
floating() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    for child in node.get("floating_nodes", []):
        if child.get("name") == sys.argv[1] and child.get("app_id") == sys.argv[2]:
            r = child["rect"]; print(r["x"], r["y"], r["width"], r["height"]); return True
    return any(walk(child) for child in node.get("nodes", []))
sys.exit(0 if walk(json.load(sys.stdin)) else 1)' "$1" "$app_id"
}
no_window() { ! floating "$1" >/dev/null; }

