#!/usr/bin/env bash
# The main window on a 1600x1000 X screen at the desktop scale factors 1, 1.5 and 2 (QT_SCALE_FACTOR,
# as a desktop sets it): it opens whole inside the screen, Close, Apply, OK and the lighting panel
# with it; at 1 it keeps its own size, and where that scale would make it larger than the screen it is
# drawn smaller as a whole. A picture at each factor.
#   scale_test.sh BIN-FOLDER SCREENSHOT-TOOL [PICTURE-FOLDER]
set -euo pipefail

bin=$1
shot=$2
pictures=${3:-}
# shellcheck disable=SC2034 # read by the harness: a busy machine starts a Qt program slowly
wait_seconds=20
# shellcheck source=../support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"
# shellcheck source=display.sh
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
start_xvfb
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
start_trayer

start_emulator "$bin"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TOLVEX_EMULATOR="$work/emu.sock"

shown() { window=$(xdotool search --onlyvisible --name '^Tavrin$' 2>/dev/null | head -n 1) && [ -n "$window" ]; }
for factor in 1 1.5 2; do
  QT_SCALE_FACTOR=$factor TAVRIN_TRACE=1 "$bin/tavrin" >"$work/tavrin-$factor.log" 2>&1 &
  tavrin=$!
  pids+=("$tavrin")
  wait_for grep -q "MSG_OPEN shown" "$work/tavrin-$factor.log" || fail "the window did not open at scale $factor"
  wait_for shown || fail "no window at scale $factor"
  sleep 0.5
  # shellcheck disable=SC2034 # set by the geometry's eval
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1600 ] || [ $((Y + HEIGHT)) -gt 1000 ]; then
    fail "at scale $factor the window ($X,$Y ${WIDTH}x$HEIGHT) does not lie inside the 1600x1000 screen"
  fi
  if [ "$factor" = 1 ] && [ "$WIDTH" != 1200 ]; then
    fail "at scale 1 the window is ${WIDTH} wide, not its own 1200"
  fi
  if [ "$factor" != 1 ] && [ "$WIDTH" -lt 1400 ]; then
    fail "at scale $factor the window (${WIDTH}x$HEIGHT) was made smaller than it needed"
  fi
  if [ -n "$pictures" ]; then
    mkdir -p "$pictures"
    "$shot" "$pictures/scale-$factor.png" 2>/dev/null || echo "no picture at scale $factor" >&2
  fi
  "$bin/tavrinctl" quit >>"$work/quit.log" 2>&1 || fail "tavrinctl quit failed at scale $factor"
  wait_for bash -c "! kill -0 $tavrin" || fail "the program did not end at scale $factor"
  wait "$tavrin" || fail "the program ended with status $? at scale $factor"
done
echo "The window lies inside the screen at the scale factors 1, 1.5 and 2."
