#!/usr/bin/env bash
# Sets everything up, builds the player and plays the bundled demo show
# (assets/demo.cts, or the show file given, e.g. assets/demo.clv): in a
# window when a display is there, otherwise headless for a few seconds of
# real time, leaving a snapshot of the preview in
# build/demo.png. The show runs in a home directory of its own
# (build/demo-home), whose configuration names assets/ as the content
# directory, so the user's own configuration is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vyr-player RiyaNetServer

home="$PWD/build/demo-home"
mkdir -p "$home"
cp build/default/default_font.ild "$home/"
export VYR_PLAYER_HOME="$home"
if [[ ! -f "$home/VYR_Player.ini" ]]; then
  # A run of no ticks writes the default configuration.
  build/default/vyr-player --headless --ticks 0 >/dev/null
fi
# The configuration file has CR LF lines; the directory ends with its separator.
sed -i "s|^CONTENT_DIRECTORY_NAME=.*\r\$|CONTENT_DIRECTORY_NAME=$PWD/assets/\r|" "$home/VYR_Player.ini"

show=${1:-assets/demo.cts}
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec build/default/vyr-player "$show"
fi
echo "No display found: playing $show headless for 5 seconds."
build/default/vyr-player --headless --realtime --ticks 50 --print-status --snapshot build/demo.png "$show"
echo "Snapshot of the preview: build/demo.png"
