# Shared by scripts/run and scripts/test: installs what the build needs and builds the tree.
# Sourced, not run.

TAVRIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests and the tools need.
TAVRIN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libhidapi-dev libudev-dev libxkbcommon-dev libxcb1-dev libevdev-dev
  googletest libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev llvm-14 lld
  qt6-base-dev fonts-dejavu-core fonts-wqy-microhei fontconfig
  xvfb trayer xdotool x11-utils dbus-daemon openbox sway foot
  libwayland-dev libwayland-bin
  qemu-system-x86 busybox-static cpio xz-utils udev
  dpkg-dev file lintian desktop-file-utils appstream man-db groff-base
  python3-jsonschema nodejs qt6-translations-l10n qt6-wayland grim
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

# The build that scripts/run starts and scripts/test tests and packages: optimised as the package
# is (the optimiser warns where others do not), with the tests and benchmarks.
TAVRIN_RELEASE_OPTIONS=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr/local -DBUILD_TESTING=ON
  -DTAVRIN_BENCHMARKS=ON)

# tavrin_build DIR [cmake options...]
# Links with lld (faster than ld on the large test programs) and gives Debug builds line tables
# only: the sanitizers' reports need no more, and full debug information costs compile and link
# time in the two sanitizer builds.
tavrin_build() {
  local dir=$1
  shift
  cmake -S "$TAVRIN_ROOT" -B "$dir" -G Ninja -DTAVRIN_WERROR=ON \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 "$@" >/dev/null
  cmake --build "$dir"
}

# tavrin_build_fuzz_targets DIR: the libFuzzer targets, optimised as fuzzing usually is (five times
# the executions of an unoptimised build), with the libraries they test instrumented; only what the
# targets need is built.
tavrin_build_fuzz_targets() {
  local dir=$1
  cmake -S "$TAVRIN_ROOT" -B "$dir" -G Ninja -DTAVRIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRIN_FUZZ=ON -DTAVRIN_BENCHMARKS=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld >/dev/null
  cmake --build "$dir" --target fuzz_targets
}
