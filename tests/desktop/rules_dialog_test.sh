#!/usr/bin/env bash
# The profile rules dialog on a real X desktop (openbox as the window manager): opened from the
# window's menu, a rule is made by picking a running application (an xmessage window) and choosing
# its profile, the application left in front is tested against it, OK writes the rules file, and
# the keyboard (the emulator) then runs the rule's profile whenever that application comes to the
# front, and the "otherwise" profile chosen in the dialog when another one does.
#   rules_dialog_test.sh BIN-FOLDER SCREENSHOT-TOOL [PICTURE-FOLDER]
set -euo pipefail

bin=$1
shot=$2
pictures=${3:-}
unset XDG_CONFIG_HOME
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

start_openbox
rules="$work/home/.config/Tavrin_Halvern/profile-rules.txt"

xmessage -name gamewin -title "A game" "A game" >>"$work/xmessage.log" 2>&1 &
pids+=($!)
wait_for xdotool search --classname gamewin || fail "no game window"
game=$(xdotool search --classname gamewin | head -n 1)
xdotool windowactivate --sync "$game" 2>>"$work/xdotool.log"
wait_for grep -q "in front: Xmessage gamewin" "$work/tavrin.log" || fail "the game in front was not seen"

open_window
choose_in_menu 4
wait_for window_named "Profile Rules" || fail "the menu did not open the profile rules dialog"
dialog=$(window_named "Profile Rules")
sleep 0.3

# Pick: the running applications, by name; the game is the only one (the tray host is a dock).
click_control Rules.ini FUNC_PICK "$dialog"
sleep 0.3
picture rules-pick
xdotool key Down Return
sleep 0.2
# Profile 2 for it, from the list under the profile field.
click_control Rules.ini RULE_PROFILE "$dialog"
sleep 0.3
xdotool key Down Return
sleep 0.2
click_control Rules.ini FUNC_ADD "$dialog"
# Profile 1 when no rule matches.
click_control Rules.ini RULE_OTHERWISE "$dialog"
sleep 0.3
xdotool key Home Return
sleep 0.2
click_control Rules.ini FUNC_TEST "$dialog"
sleep 0.3
picture rules-dialog "$dialog"
# The focus moved with Tab shows as a ring on the control that has it.
xdotool key Tab
sleep 0.2
picture rules-dialog-focus "$dialog"
[ ! -e "$rules" ] || fail "the rules file was written before OK"
click_control Rules.ini CONTROL_OK "$dialog"
wait_for gone "Profile Rules" || fail "OK did not close the profile rules dialog"
grep -qx "app Xmessage = 2" "$rules" || fail "the picked rule is not in the file: $(cat "$rules")"
grep -qx "otherwise = 1" "$rules" || fail "the chosen otherwise is not in the file: $(cat "$rules")"

xdotool windowactivate --sync "$game" 2>>"$work/xdotool.log"
wait_for profile_is 2 || fail "the game in front did not make profile 2 run (it runs $(keyboard_profile))"
xdotool windowactivate --sync "$window" 2>>"$work/xdotool.log"
wait_for profile_is 1 || fail "another window in front did not bring profile 1 back (it runs $(keyboard_profile))"
echo "A rule made in the profile rules dialog was followed on a real X desktop."
