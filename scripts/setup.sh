#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# With --package also those that build and check the Debian package.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev qt6-base-dev librtmidi-dev libasound2-dev
          libjack-jackd2-dev jackd2 pkg-config liblo-dev liblo-tools libola-dev ola python3)
if [[ "${1:-}" == "--package" ]]; then
  packages+=(dpkg-dev file lintian appstream desktop-file-utils shared-mime-info qt6-qpa-plugins)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
