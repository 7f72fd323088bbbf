# Shared by the desktop tests: what the keyboard emulator holds, read through its control socket,
# with $emulator (its program) and $emulator_socket set.

# The emulator's state holds TEXT. The whole dump is read first: grep -q stops at the first match,
# and the dump then ends with SIGPIPE, which pipefail counts as a failure.
emulator_holds() { [[ "$("$emulator" ctl "$emulator_socket" dump)" == *"$1"* ]]; }

# The emulator's state, and one value of it: emulator_value NAME prints its hex (the first of a list).
emulator_value() {
  "$emulator" ctl "$emulator_socket" dump | sed -n "s/^  \"$1\": \[\?\"\([0-9a-f]*\)\".*/\1/p"
}

# factory_place ENTRY: where the factory key map holds that 3-byte entry (6 hex digits), counted in
# hex digits; the same place in the key maps holds that key's entry.
factory_place() {
  local base at=0
  base=$(emulator_value base_keymap)
  while [ $at -lt ${#base} ]; do
    [ "${base:$at:6}" = "$1" ] && { echo "$at"; return 0; }
    at=$((at + 6))
  done
  fail "no entry $1 in the factory key map"
}
