#!/usr/bin/env bash
# The keyboard's profile follows the application in front on a real X desktop: with openbox as the
# window manager, two small windows of different WM_CLASS (xmessage named "gamewin" and
# "editwin") are activated in turn with xdotool, and the keyboard (the emulator) runs the profile
# each one's rule names; a third window no rule names brings the "otherwise" profile back. The rules
# are written while the program runs: it reads them again by itself.
#   focus_rules_test.sh BIN-FOLDER SCREENSHOT-TOOL [PICTURE-FOLDER]
set -euo pipefail

bin=$1
shot=$2
pictures=${3:-}
unset XDG_CONFIG_HOME
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
grep -q "following the application in front" "$work/tavrin.log" ||
  fail "the program does not follow the application in front on X11"

start_openbox

mkdir -p "$work/home/.config/Tavrin_Halvern"
cat >"$work/home/.config/Tavrin_Halvern/profile-rules.txt" <<'RULES'
# Which profile for which window
app gamewin = 2
title *Notes* = 3
otherwise = 1
RULES
wait_for grep -q "profile rules: 2" "$work/tavrin.log" || fail "the rules written were not read"

# window NAME TEXT: an xmessage window whose WM_CLASS instance is NAME; sets $shown to its id.
window() {
  xmessage -name "$1" -title "$2" "$2" >>"$work/xmessage.log" 2>&1 &
  pids+=($!)
  wait_for xdotool search --classname "$1" || fail "no $1 window"
  shown=$(xdotool search --classname "$1" | head -n 1)
}
front() { xdotool windowactivate --sync "$1" 2>>"$work/xdotool.log"; }

window gamewin "A game"
game=$shown
window editwin "Notes - editor"
notes=$shown
window otherwin "Something else"
other=$shown

front "$game"
wait_for profile_is 2 || fail "the game in front did not make profile 2 run (it runs $(keyboard_profile))"
front "$notes"
wait_for profile_is 3 || fail "the notes in front did not make profile 3 run (it runs $(keyboard_profile))"
picture focus-notes
front "$other"
wait_for profile_is 1 || fail "a window no rule names did not bring profile 1 back (it runs $(keyboard_profile))"
front "$game"
wait_for profile_is 2 || fail "the game in front again did not make profile 2 run (it runs $(keyboard_profile))"
echo "The keyboard's profile followed the application in front on a real X desktop."
