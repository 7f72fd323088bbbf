#!/usr/bin/env bash
# The key tester on a real X desktop, driven by xdotool: started from the window's menu, the keys
# "a" and "b" typed through the X server light their keys on the picture (compared on the keys'
# rectangles), a G key pressed on the keyboard lights its button instead of acting, the count of
# keys not yet pressed falls with each, the keyboard (the emulator) holds what it held, and the
# keys look as before once the tester ends. Pictures go to the folder given third.
#   key_tester_test.sh BIN-FOLDER SCREENSHOT-TOOL [PICTURE-FOLDER]
set -euo pipefail

bin=$1
shot=$2
pictures=${3:-}
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
open_window

untested() { grep "key tester: .* untested" "$work/tavrin.log" | tail -n 1 | sed 's/.*key tester: \([0-9]*\) untested.*/\1/'; }
untested_is() { [ "$(untested)" = "$1" ]; }
memory() { "$bin/tolvex-emu" ctl "$work/emu.sock" dump; }

# Nothing hovers over the keys whose looks are compared.
xdotool mousemove 0 999
sleep 0.3
control_look KEY_01E a-before
control_look FUNC_G3 g3-before
keyboard=$(memory)

choose_in_menu 3
wait_for grep -q "key tester started" "$work/tavrin.log" || fail "Key Tester in the menu did not start the tester"
# The focus to the window, by a click where the tester only draws.
xdotool mousemove $((X + 600)) $((Y + 640)) click 1
xdotool mousemove 0 999
sleep 0.3
control_look KEY_01E a-untested
control_look KEY_030 b-untested
looks_differ KEY_01E a-before || fail "A looks as it did before the tester: not marked as not yet pressed"
picture key-tester-started "$window"

xdotool key a
wait_for untested_is 112 || fail "typing a did not count a key (untested: $(untested))"
wait_for looks_differ KEY_01E a-untested || fail "typing a did not light A"
control_look KEY_01E a-lit
picture key-tester-lit "$window"
xdotool key b
wait_for untested_is 111 || fail "typing b did not count a key (untested: $(untested))"
wait_for looks_differ KEY_030 b-untested || fail "typing b did not light B"

wait_for looks_differ KEY_01E a-lit || fail "A stayed lit after b"
looks_differ KEY_01E a-untested || fail "A looks not yet pressed after it was"

"$bin/tolvex-emu" ctl "$work/emu.sock" gkey 3 >/dev/null
wait_for untested_is 110 || fail "G3 on the keyboard did not count (untested: $(untested))"
wait_for looks_differ FUNC_G3 g3-before || fail "G3 on the keyboard did not light its button"
sleep 0.3
picture key-tester-swept "$window"

choose_in_menu 3
wait_for grep -q "key tester ended" "$work/tavrin.log" || fail "Key Tester in the menu did not end the tester"
xdotool mousemove 0 999
wait_for looks_same KEY_01E a-before || fail "A does not look as before once the tester ended"
wait_for looks_same FUNC_G3 g3-before || fail "G3 does not look as before once the tester ended"
[ "$(memory)" = "$keyboard" ] || fail "the keyboard's memory changed during the test"
echo "The key tester lit the keys typed and changed nothing on a real X desktop."
