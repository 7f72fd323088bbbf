#!/usr/bin/env bash
# The real program on a real X desktop keeps each edit where the user meant it, driven by xdotool and
# checked in the keyboard emulator's memory:
#  1. profile 2 checked in the profile dialog and OK, then an effect chosen in the lighting panel:
#     profile 2's lighting record takes it, profile 1's is left as it was;
#  2. with macros First and Second, and A playing Second in profiles 1 and 2, First is deleted on
#     the macro page and Apply writes both profiles' key maps: A plays the first macro, Second,
#     in both;
#  3. B made the right mouse button, and the keyboard unplugged in the middle of Apply: the window
#     tells that Apply failed; when the keyboard comes back the window asks before it shows the
#     keyboard's profiles, and on No (the question's default) B still looks assigned, Apply is still
#     enabled, and Apply then writes B.
# Pictures of each step go to the folder given third.
#   window_keeps_edits_test.sh BIN-FOLDER SCREENSHOT-TOOL [PICTURE-FOLDER]
set -euo pipefail

bin=$1
shot=$2
pictures=${3:-}
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

emu() { "$bin/tolvex-emu" ctl "$work/emu.sock" "$@"; }
tavrinctl() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TOLVEX_EMULATOR="$work/emu.sock" "$bin/tavrinctl" "$@" \
    2>>"$work/tavrinctl.log"
}

# The keyboard's memory. settings_record P: profile P's 35-byte lighting record in hex (byte 2 of
# profile 1's is the active profile). keymap_entry P POSITION: profile P's 3-byte key map entry.
settings_record() { emulator_value settings | cut -c $((70 * ($1 - 1) + 1))-$((70 * $1)); }
keymap_entry() {
  emu dump | sed -n 's/^  "keymaps": \[\(.*\)\],\{0,1\}$/\1/p' | tr -d '" ' | cut -d, -f"$1" \
    | cut -c $((6 * $2 + 1))-$((6 * $2 + 6))
}
entry_is() { [ "$(keymap_entry "$1" "$2")" = "$3" ]; }
active_is() { [ "$(settings_record 1 | cut -c 5-6)" = "$1" ]; }
effect_is() { [ "$(settings_record "$1" | cut -c 7-8)" = "$2" ]; }
# position_of ENTRY: the key map position whose factory entry is ENTRY.
base=$(emulator_value base_keymap)
position_of() {
  local at
  for ((at = 0; at < ${#base} / 6; at++)); do
    [ "${base:$((6 * at)):6}" = "$1" ] && { echo "$at"; return 0; }
  done
  fail "no entry $1 in the factory key map"
}
a=$(position_of 020204)
b=$(position_of 020205)


# look KEY NAME: a picture of the inside of the control the skin places at KEY in the main window
# (its rim is left out: the lighting preview draws there), with nothing hovering over it.
look() {
  local bx by bw bh
  IFS=, read -r bx by bw bh _ <<<"$(grep -m1 "^$1=" "$bin/Skins/Main.ini" | cut -d= -f2)"
  "$shot" "$work/$2.png" "$((X + bx + 4)),$((Y + by + 4)),$((bw - 8)),$((bh - 8))" 2>>"$work/shot.log" \
    || fail "no picture of $1"
}
looks_like() {
  look "$1" now
  cmp -s "$work/now.png" "$work/$2.png"
}
looks_unlike() { ! looks_like "$@"; }
rest_pointer() {
  xdotool mousemove 0 999
  sleep 0.2
}

open_window
rest_pointer
look KEY_01E a-plain
look KEY_030 b-plain
look CONTROL2_APPLY apply-disabled

# 1. Profile 2 from the profile dialog, then the third effect (Snake) for it.
before=$(settings_record 1)
click_control Main.ini FUNC_PROFILES "$window"
wait_for window_named Profiles || fail "the profiles button did not open the profile dialog"
dialog=$(window_named Profiles)
# The dialog opens with the focus in its list, on the first row (a click on the list's empty part
# keeps it there); the second row is checked from the keyboard.
place=$(grep -m1 '^PROGRAM_LIST=' "$bin/Skins/Profile.ini" | cut -d= -f2)
IFS=, read -r lx ly lw lh _ <<<"$place"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + lx + lw / 2)) $((Y + ly + lh - 12)) click 1
sleep 0.15
xdotool key Down space
sleep 0.3
picture keeps-profile-dialog "$dialog"
click_control Profile.ini CONTROL_OK "$dialog"
if ! wait_for gone Profiles; then
  # Nothing was edited: there is nothing to ask about.
  if message_box >/dev/null; then
    picture keeps-profile-dialog-question
    fail "OK in the profile dialog asked a question though nothing was edited"
  fi
  fail "OK did not close the profile dialog"
fi
wait_for active_is 01 || fail "the profile dialog's OK did not make profile 2 active: $(settings_record 1)"
eval "$(xdotool getwindowgeometry --shell "$window")"
click_control Main.ini CONTROL_DengStaPic "$window"
sleep 0.3
click_control Main.ini CONTROL_XGcombox "$window"
sleep 0.3
xdotool key Down Down Return
wait_for effect_is 2 03 || fail "the effect chosen did not reach profile 2's lighting: $(settings_record 2)"
sleep 0.3
picture keeps-lighting-profile-2 "$window"
after=$(settings_record 1)
# Byte 2 of profile 1's record says which profile runs; the rest is profile 1's lighting.
[ "${after:0:4}${after:6}" = "${before:0:4}${before:6}" ] \
  || fail "profile 2's lighting change went to profile 1's record too: $before became $after"
# The panel closes: the keys show their assignments again.
click_control Main.ini CONTROL_DengStaPic "$window"

# 2. Two macros, First and Second, and A playing Second in profiles 1 and 2, restored by tavrinctl
# beside the running program from a profile file made here from the keyboard's own.
# poke FILE OFFSET HEX: writes the bytes spelt in HEX into FILE at OFFSET.
poke() {
  # shellcheck disable=SC2059,SC2001 # the format is the bytes, spelt as escapes
  printf "$(sed 's/\(..\)/\\x\1/g' <<<"$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# le WIDTH VALUE: VALUE as WIDTH little-endian bytes in hex.
le() {
  local out='' i
  for ((i = 0; i < $1; i++)); do out+=$(printf '%02x' $((($2 >> (8 * i)) & 255))); done
  echo "$out"
}
# macro_record FILE ID NAME KEY-CODE: a macro record that presses and releases the key once.
macro_record() {
  local name='' c
  head -c 16512 /dev/zero >"$1"
  for ((c = 0; c < ${#3}; c++)); do name+=$(printf '%02x00' "'${3:c:1}"); done
  poke "$1" 0 "$name"
  poke "$1" 500 01
  poke "$1" 506 "$(le 2 "$2")$(le 2 2)"
  poke "$1" 512 "$(le 4 20)$(le 2 "$4")$(le 2 0)$(le 4 20)$(le 2 "$4")$(le 2 1)"
}
setup=$work/two-macros.tvn
tavrinctl backup "$setup" >/dev/null || fail "tavrinctl could not read the keyboard"
macro_record "$work/first.macro" 1 First $((0x23))
macro_record "$work/second.macro" 2 Second $((0x17))
cat "$work/first.macro" "$work/second.macro" >>"$setup"
poke "$setup" 8 "$(le 4 $((32832 + 2 * 16512)))"
poke "$setup" 14 "$(le 2 2)"
# Record 30 (A) of profiles 1 and 2: kind 4 (macro), one cycle, macro id 2.
for block in 0 1; do poke "$setup" $((64 + (block * 512 + 0x1e) * 16)) "$(le 2 4)$(le 2 1)$(le 4 2)"; done
sum=0
for byte in $(od -An -tu1 -v -N31 "$setup"); do sum=$((sum + byte)); done
poke "$setup" 31 "$(le 1 "$sum")"
tavrinctl restore "$setup" >/dev/null || fail "tavrinctl could not restore the two macros"
for profile in 1 2; do
  entry_is "$profile" "$a" 050101 || fail "after the restore profile $profile's A is $(keymap_entry "$profile" "$a")"
done
eval "$(xdotool getwindowgeometry --shell "$window")"
rest_pointer
wait_for looks_unlike KEY_01E a-plain || fail "the window did not show A assigned after tavrinctl's restore"

click_control Main.ini FUNC_MACRO "$window"
wait_for window_named '[GY]9' || fail "the macros button did not open the key editor"
editor=$(window_named '[GY]9')
sleep 0.3
picture keeps-macro-page-first "$editor"
click_control Composite.ini FUNC_MACRO_DELETE "$editor"
sleep 0.3
picture keeps-macro-page-deleted "$editor"
click_control Composite.ini CONTROL_OK "$editor"
wait_for gone '[GY]9' || fail "OK did not close the key editor"
click_control Main.ini CONTROL2_APPLY "$window"
for profile in 1 2; do
  wait_for entry_is "$profile" "$a" 050100 \
    || fail "after First was deleted, profile $profile's A is $(keymap_entry "$profile" "$a"), not the first macro (050100)"
done
listing=$(tavrinctl backup - | tavrinctl show - --json) || fail "tavrinctl could not read the keyboard back"
[ "$(grep -o '"name":"[^"]*"' <<<"$listing")" = '"name":"Second"' ] \
  || fail "the keyboard's macros are not Second alone: $listing"
[ "$(grep -o '"key":"A","kind":"macro","value":1,' <<<"$listing" | wc -l)" -eq 2 ] \
  || fail "A does not play macro 1 in profiles 1 and 2: $listing"
# The macros button assigned G9, which the program keeps and performs: said once, after this Apply.
wait_for message_box || fail "Apply of G9's macro did not say that Tavrin keeps G-key assignments"
answer_box Return

# 3. B becomes the right mouse button (the second mouse function, chosen with the wheel).
click_control Main.ini KEY_030 "$window"
wait_for window_named B || fail "clicking B did not open the key editor"
editor=$(window_named B)
sleep 0.3
click_control Composite.ini FUNC_KEY_RADIO_MOU "$editor"
click_control Composite.ini FUNC_KEY_COMBO_MOU "$editor" 5
picture keeps-b-right-button "$editor"
click_control Composite.ini CONTROL_OK "$editor"
wait_for gone B || fail "OK did not close the key editor of B"
eval "$(xdotool getwindowgeometry --shell "$window")"
rest_pointer
look KEY_030 b-assigned
look CONTROL2_APPLY apply-enabled
cmp -s "$work/b-assigned.png" "$work/b-plain.png" && fail "B does not look assigned after its editor's OK"
cmp -s "$work/apply-enabled.png" "$work/apply-disabled.png" && fail "Apply does not look enabled after an edit"

# The keyboard goes a few requests into the Apply, before the piece of the key map that holds B.
emu fault unplug-after 4 >/dev/null
click_control Main.ini CONTROL2_APPLY "$window"
unplugged() { emu status | grep -q '^unplugged'; }
wait_for unplugged || fail "the keyboard was not unplugged during Apply: $(emu status)"
wait_for message_box || fail "the window did not tell that Apply failed"
sleep 0.3
picture keeps-apply-failed
answer_box Return
entry_is 2 "$b" 010102 && fail "the keyboard took B before it went: the unplug came too late to show that a later Apply writes B"
emu plug >/dev/null
wait_seconds=10 wait_for message_box || fail "the window did not ask about its edits when the keyboard came back"
sleep 0.3
picture keeps-unapplied-question
# No, the default: the edits stay.
answer_box Return
sleep 0.5
# The window went to the tray with the keyboard; the tray icon shows it again.
window=$(window_named Tavrin) || open_window
eval "$(xdotool getwindowgeometry --shell "$window")"
rest_pointer
picture keeps-after-return "$window"
looks_like KEY_030 b-assigned || fail "after No, B no longer looks assigned"
looks_like CONTROL2_APPLY apply-enabled || fail "after No, Apply is not enabled"
click_control Main.ini CONTROL2_APPLY "$window"
wait_for entry_is 2 "$b" 010102 || fail "Apply after the keyboard's return did not write B: $(keymap_entry 2 "$b")"
for profile in 1 2; do
  entry_is "$profile" "$a" 050100 || fail "the last Apply left profile $profile's A at $(keymap_entry "$profile" "$a")"
done
rest_pointer
looks_like CONTROL2_APPLY apply-disabled || fail "Apply stayed enabled after it succeeded"
echo "The window kept the profile, the macro list and an unapplied edit where the user meant them on a real X desktop."
