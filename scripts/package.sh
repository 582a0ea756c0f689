#!/usr/bin/env bash
# Builds the Debian package of the player: build/package/package/vyr-player_<version>_<arch>.deb
# (its path is the last line printed). Install it with
#   sudo apt install ./build/package/package/vyr-player_*.deb
#
# scripts/package.sh [BUILD_DIR]: a build folder already configured (such as
# build/default) is packaged as it is, which saves a build; by default the
# package gets a release build of its own with Debian's hardening flags.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package

build=${1:-}
if [[ -z "$build" ]]; then
  build=build/package
  CFLAGS="$(dpkg-buildflags --get CFLAGS)" \
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DVYR_BUILD_TESTS=OFF -DVYR_BUILD_BENCH=OFF >/dev/null
elif [[ ! -f "$build/CMakeCache.txt" ]]; then
  echo "package.sh: $build is not a configured build folder" >&2
  exit 2
fi
cmake --build "$build"
rm -f "$build"/package/vyr-player_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/package/vyr-player_*.deb
