#!/usr/bin/env bash
# The G keys on a real X desktop, driven by xdotool: G1's key editor says that the program, not the
# keyboard, performs it; G1 becomes Copy; Apply tells once that Tavrin keeps G-key assignments (and,
# without /dev/uinput, that the G keys cannot press keys); the keyboard's key map gets nothing for
# G1 while the working file keeps it across a replug; and a press of G1 on the keyboard reaches the
# program. Pictures go to the folder given third.
#   g_keys_test.sh BIN-FOLDER SCREENSHOT-TOOL [PICTURE-FOLDER]
set -euo pipefail

bin=$1
shot=$2
pictures=${3:-}
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
open_window
working="$work/home/Documents/Tavrin_R2T/\$Profile0"
maps_before=$(emulator_value keymaps)

open_editor FUNC_G1 G1
picture g-key-editor "$editor"
click_control Composite.ini CONTROL_FUNCTION "$editor"
click_control Composite.ini FUNC_FUNCTION_SELECT "$editor" 5
picture g-key-editor-function "$editor"
close_editor G1

click_control Main.ini CONTROL2_APPLY "$window"
wait_for message_box || fail "Apply of a G key did not tell who keeps it"
picture g-key-applied "$(message_box)"
answer_box Return

[ "$(emulator_value keymaps)" = "$maps_before" ] || fail "the keyboard's key map changed: it has no place for G1"
g1_kept() { "$bin/tavrinctl" show "$working" | grep -q '^  G1 (bank 1) .*\[by Tavrin\]$'; }
wait_for g1_kept || fail "the working file does not hold G1: $("$bin/tavrinctl" show "$working" 2>&1 | head -5)"

# Replugged, the keyboard is read again: G1 stays, from the working file.
"$bin/tolvex-emu" ctl "$work/emu.sock" unplug >/dev/null
wait_for grep -q "keyboard removed" "$work/tavrin.log" || fail "the unplug was not followed"
"$bin/tolvex-emu" ctl "$work/emu.sock" plug >/dev/null
wait_for grep -q "keyboard arrived" "$work/tavrin.log" || fail "the replug was not followed"
sleep 1
g1_kept || fail "the replug took G1 away"

# G1 pressed on the keyboard: performed through /dev/uinput where it can be, else refused without
# a second message (the one after Apply said why).
"$bin/tolvex-emu" ctl "$work/emu.sock" gkey 1 >/dev/null
if [ -w /dev/uinput ]; then
  sleep 1
  grep -q "G key trouble" "$work/tavrin.log" && fail "G1 went wrong with /dev/uinput there: $(tail -5 "$work/tavrin.log")"
else
  grep -q "the G keys cannot press keys or type: /dev/uinput" "$work/tavrin.log" \
    || fail "standard error did not say why the G keys cannot act"
  wait_for grep -q "G key trouble" "$work/tavrin.log" || fail "the press of G1 did not reach the program"
  sleep 0.5
  no_message_box || fail "the missing device was told a second time"
fi
echo "G1's editor, Apply and a press of G1 behave as a user is told on a real X desktop."
