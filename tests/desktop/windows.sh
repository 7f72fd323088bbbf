# Shared by the desktop tests, sourced after the harness with $bin set (the folder whose Skins the
# program reads): finding the program's windows and message boxes, clicking its controls, answering.

# click_control SKIN-FILE KEY WINDOW-ID [BUTTON]: clicks the middle of the control that the skin
# file places at KEY inside that window (BUTTON 4 and 5 turn the wheel).
click_control() {
  local place bx by bw bh
  place=$(grep -m1 "^$2=" "$bin/Skins/$1" | cut -d= -f2) || true
  [ -n "$place" ] || fail "no $2 in $1"
  IFS=, read -r bx by bw bh _ <<<"$place"
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$3")"
  xdotool mousemove $((X + bx + bw / 2)) $((Y + by + bh / 2)) click "${4:-1}"
  sleep 0.15
}

# The windows on the screen (xdotool matches names regardless of case; these compare them exactly):
# window_named NAME prints the first visible one; message_box prints a message box (captioned with the
# program's name, as the main window is, but smaller).
window_named() {
  local found
  for found in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    [[ "$(xdotool getwindowname "$found")" =~ ^$1$ ]] && { echo "$found"; return 0; }
  done
  return 1
}
message_box() {
  # shellcheck disable=SC2034 # set by the geometry's eval, kept from the caller's
  local box WINDOW WIDTH HEIGHT X Y SCREEN
  for box in $(xdotool search --onlyvisible --name '^Tavrin$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$box")" = Tavrin ] || continue
    eval "$(xdotool getwindowgeometry --shell "$box")"
    # Smaller than the main window of the same name.
    [ "$WIDTH" -lt 1000 ] && { echo "$box"; return 0; }
  done
  return 1
}
gone() { ! window_named "$1" >/dev/null; }
no_message_box() { ! message_box; }
# answer_box KEY: presses KEY in the message box shown (a click on its icon gives it the focus) and
# waits until it has closed.
answer_box() {
  # shellcheck disable=SC2034 # set by the geometry's eval, kept from the caller's
  local box WINDOW WIDTH HEIGHT X Y SCREEN
  box=$(message_box) || fail "no message box to answer"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  # A box just shown may not take the focus yet, and the key must not reach the window below.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((X + 20)) $((Y + 20)) click 1
    sleep 0.2
    [ "$(xdotool getwindowfocus)" = "$box" ] && break
  done
  [ "$(xdotool getwindowfocus)" = "$box" ] || fail "the message box did not take the focus"
  xdotool key "$1"
  wait_for no_message_box || fail "the message box did not close on $1"
}
