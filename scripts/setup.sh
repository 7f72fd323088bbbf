# Shared by scripts/run and scripts/test: installs what the build needs and builds the tree.
# Sourced, not run.

TAVRIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests and the tools need.
TAVRIN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libhidapi-dev libudev-dev
  googletest libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  qt6-base-dev fonts-dejavu-core fonts-wqy-microhei fontconfig
  xvfb trayer xdotool x11-utils dbus-daemon
  qemu-system-x86 busybox-static cpio xz-utils udev
  dpkg-dev file lintian desktop-file-utils appstream man-db groff-base
)

tavrin_install_packages() {
  local missing=()
  for package in "${TAVRIN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing${sudo:+ with sudo}: ${missing[*]}"
  # Another apt-get or an unattended upgrade may hold the package manager's lock: wait for it.
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
  local log
  log=$(mktemp)
  if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
    --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "apt-get could not install what the build needs (its own words above)" >&2
    return 1
  fi
  rm -f "$log"
}

# tavrin_build DIR [cmake options...]
tavrin_build() {
  local dir=$1
  shift
  cmake -S "$TAVRIN_ROOT" -B "$dir" -G Ninja -DTAVRIN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir"
}
