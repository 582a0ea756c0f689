#!/usr/bin/env bash
# Builds the Debian package of the player: build/package/package/vyr-player_<version>_<arch>.deb
# (its path is the last line printed).
#
# scripts/package.sh [--install] [BUILD_DIR]
#   --install  then installs it with apt (through sudo when not root)
#   BUILD_DIR  a build folder already configured (such as build/default) is
#              packaged as it is, which saves a build; by default the package
#              gets a release build of its own with Debian's hardening flags.
set -euo pipefail
cd "$(dirname "$0")/.."

install=0
if [[ "${1:-}" == "--install" ]]; then
  install=1
  shift
fi
scripts/setup.sh --package

build=${1:-}
if [[ -z "$build" ]]; then
  build=build/package
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  ldflags="$(dpkg-buildflags --get LDFLAGS)"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DVYR_BUILD_TESTS=OFF -DVYR_BUILD_BENCH=OFF >/dev/null
elif [[ ! -f "$build/CMakeCache.txt" ]]; then
  echo "package.sh: $build is not a configured build folder" >&2
  exit 2
fi
cmake --build "$build"
rm -f "$build"/package/vyr-player_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$PWD/$build"/package/vyr-player_*.deb)
if ((install)); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$deb" >&2
fi
echo "$deb"
