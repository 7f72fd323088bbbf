#!/usr/bin/env bash
# Back Up and Restore with the JSON form on a real X desktop, driven by xdotool through the window's
# menu and Qt's file dialogs: a hand-written document that names one key is restored to the
# keyboard (the emulator), and a backup named .json is written in that form. A picture of the file
# dialog goes to the folder given third.
#   json_backup_restore_test.sh BIN-FOLDER SCREENSHOT-TOOL [PICTURE-FOLDER]
set -euo pipefail

bin=$1
shot=$2
pictures=${3:-}
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
open_window

# A file dialog over the window: the window that has the focus once the window has lost it.
file_dialog_open() {
  local focused
  focused=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$focused" != "$window" ] && xdotool getwindowname "$focused" >/dev/null 2>&1
}
# type_file_name PATH: types a path into the focused file dialog's name field and takes it.
type_file_name() {
  wait_for file_dialog_open || fail "no file dialog took the focus"
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
}
keyboard_listing() {
  TOLVEX_EMULATOR="$work/emu.sock" "$bin/tavrinctl" backup - | "$bin/tavrinctl" show - --json
}

# Restore: a document that makes S the Copy function in profile 1, named as a profile file would be.
cat >"$work/one key.tvn" <<'DOCUMENT'
{"format": "tavrin-profiles", "version": 1,
 "profiles": [{"profile": 1, "keys": {"S": {"function": "Copy"}}}]}
DOCUMENT
choose_in_menu 1
wait_for file_dialog_open || fail "Restore in the menu did not open a file dialog"
picture restore-file-dialog "$(xdotool getwindowfocus)"
type_file_name "$work/one key.tvn"
# The keyboard is asked only once the window is done with it: every program on the keyboard hears
# every answer, and one that comes while the window writes makes it refuse the write (and say so).
sleep 3
no_message_box || { picture restore-message; fail "the restore left a message or its file dialog open"; }
restored() { [[ "$(keyboard_listing)" == *'"key":"S","kind":"function","value":4'* ]]; }
wait_for restored || fail "the keyboard does not hold S as Copy after the restore: $(keyboard_listing | head -c 600)"

# Back Up to a .json name: the JSON form, S among its lines.
choose_in_menu 2
type_file_name "$work/backup.json"
written() { [ -s "$work/backup.json" ] && grep -q '"S": {"function": "Copy"}' "$work/backup.json"; }
wait_for written || fail "the backup is not the JSON form with S: $(head -c 600 "$work/backup.json" 2>/dev/null)"
"$bin/tavrinctl" import "$work/backup.json" --to "$work/backup.tvn" >/dev/null ||
  fail "tavrinctl does not take the window's JSON backup"
echo "Back Up and Restore speak the JSON form on a real X desktop."
