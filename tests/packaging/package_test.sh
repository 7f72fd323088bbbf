#!/usr/bin/env bash
# package_test.sh DEB SOURCE: the Debian package checked by lintian, installed on this machine with
# apt-get, its installed tree checked and its programs run, then removed: nothing of it is left.
# A tavrin package this test did not install is never touched: the test then stops after lintian.
set -euo pipefail
deb=$(realpath "$1")
source_dir=$2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Another apt-get or an unattended upgrade may hold the package manager's lock: wait for it (at
# most five minutes) rather than fail at once.
apt_get=(env DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 -y -qq)

# apt-get with its output kept, shown whole when it fails.
run_apt() {
  local what=$1
  shift
  local apt_log
  apt_log=$(mktemp)
  if ! "${apt_get[@]}" "$@" >"$apt_log" 2>&1; then
    cat "$apt_log" >&2
    rm -f "$apt_log"
    echo "FAILED: apt-get $what (apt's own words above)" >&2
    return 1
  fi
  rm -f "$apt_log"
}

echo "== lintian $(basename "$deb")"
log=$(mktemp)
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$log" 2>&1 || status=$?
grep -v "running with root privileges" "$log" || true
rm -f "$log"
[ "$status" -eq 0 ] || { echo "FAILED: lintian reports errors" >&2; exit 1; }

# A Tavrin this test did not install is the machine owner's: it is never replaced or removed.
if dpkg-query -W -f='${Status}' tavrin 2>/dev/null | grep -q "installed\|config-files"; then
  echo "== not installed: tavrin $(dpkg-query -W -f='${Version}' tavrin 2>/dev/null) is on this machine already," \
    "and installing this one would replace it and removing it would take its settings; only lintian checked it"
  exit 0
fi

echo "== apt-get install $(basename "$deb")${sudo:+ (with sudo)}"
# Removed whatever happens below, so that a failed run leaves no package behind.
trap '"${apt_get[@]}" purge tavrin >/dev/null 2>&1 || true' EXIT
run_apt install install "$deb" || exit 1
files=$(mktemp)
dpkg-query -L tavrin >"$files"

(
  prefix=/usr
  sysconfdir=/etc
  # shellcheck source=installed_tree_test.sh
  source "$(dirname "${BASH_SOURCE[0]}")/installed_tree_test.sh"
)

echo "== apt-get purge tavrin"
run_apt purge purge tavrin || exit 1
trap - EXIT
if dpkg-query -W -f='${Status}' tavrin 2>/dev/null | grep -q "installed\|config-files"; then
  echo "FAILED: the package is still known to dpkg after its removal" >&2
  exit 1
fi
left=()
while read -r path; do
  # Folders such as /usr/share/icons belong to others too; everything else must be gone.
  [ -d "$path" ] && [ ! -L "$path" ] && continue
  [ -e "$path" ] || [ -L "$path" ] && left+=("$path")
done <"$files"
[ -d /usr/lib/tavrin ] && left+=(/usr/lib/tavrin)
rm -f "$files"
if [ ${#left[@]} -gt 0 ]; then
  echo "FAILED: left after removal: ${left[*]}" >&2
  exit 1
fi
echo "The package installs, works and is removed without a trace."
