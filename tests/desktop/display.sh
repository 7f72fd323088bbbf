# Shared by the desktop tests, sourced after the harness (it uses $work, $pids, wait_for and fail): a
# display of our own, its tray host, and the keyboard emulator.
# A failure shows every log of the work folder, the X server's and the tray host's among them.

# A display of our own. Tests run in parallel: a server asked to pick a free number itself may pick
# the one another picks at the same moment (it takes no lock then), so a number is drawn here and the
# server takes its lock file, which names the server that holds it; a number held already is drawn
# again. Without -noreset the server resets when its last client leaves (our probe below), and a
# client that connects during the reset is refused ("cannot open display").
start_xvfb() {
  local attempt number xvfb
  for attempt in 1 2 3 4 5 6 7 8; do
    number=$((RANDOM % 900 + 100))
    Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp -noreset >>"$work/xvfb.log" 2>&1 &
    xvfb=$!
    if wait_for xdotool_on ":$number" && kill -0 "$xvfb" 2>/dev/null \
      && [ "$(tr -d ' \n' <"/tmp/.X$number-lock" 2>/dev/null)" = "$xvfb" ]; then
      pids+=("$xvfb")
      export DISPLAY=":$number"
      return 0
    fi
    echo "Xvfb attempt $attempt: display :$number was not ours" >>"$work/xvfb.log"
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  done
  fail "Xvfb did not start"
}
# xdotool_on DISPLAY: the display answers.
xdotool_on() { DISPLAY=$1 xdotool getdisplaygeometry; }

# trayer as the tray host of our display; sets $trayer. A tray host that fails to start (its log
# says why) is started again, twice at most.
start_trayer() {
  local attempt
  for attempt in 1 2 3; do
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true --transparent false \
      --tint 0x202020 >>"$work/trayer.log" 2>&1 &
    trayer=$!
    pids+=("$trayer")
    wait_for xdotool search --classname trayer && return 0
    echo "trayer attempt $attempt did not show its window" >>"$work/trayer.log"
    kill "$trayer" 2>/dev/null || true
    wait "$trayer" 2>/dev/null || true
  done
  fail "trayer did not start"
}

# start_emulator BIN-FOLDER: the keyboard emulator on $work/emu.sock, and the program's home and
# private runtime folders in the work folder.
start_emulator() {
  "$1/tolvex-emu" --socket "$work/emu.sock" --state "$work/state.json" >"$work/emu.log" 2>&1 &
  pids+=($!)
  wait_for "$1/tolvex-emu" ctl "$work/emu.sock" status || fail "the emulator did not start"
  mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
}
