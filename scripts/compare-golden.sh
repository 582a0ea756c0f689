#!/usr/bin/env bash
# Plays a handful of shows headless and keeps everything they leave behind:
# the simulated DAC's trace, a recorded take, a snapshot, the log, the
# configuration file written at shutdown and the printed status. Used around a
# restructuring that must not change what the player does.
#
#   scripts/compare-golden.sh record DIR     writes the outputs into DIR
#   scripts/compare-golden.sh compare DIR    writes them afresh and compares with DIR
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?record or compare}
saved=${2:?a folder}
player=${VYR_PLAYER_BIN:-$PWD/build/default/vyr-player}
riya="$(dirname "$player")/libRiyaNetServer.so"
font="$(dirname "$player")/default_font.ild"

out=$saved
if [[ $mode == compare ]]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
elif [[ $mode != record ]]; then
  echo "usage: $0 record|compare DIR" >&2
  exit 2
fi
mkdir -p "$out"

# name, ticks, show file, further options
run() {
  local name=$1 ticks=$2 show=$3
  shift 3
  local home repo=$PWD
  home=$(mktemp -d)
  cp "$font" "$home/"
  # A first run of no ticks writes the default configuration, whose content
  # directory is then pointed at the bundled assets, with the laser output on.
  VYR_PLAYER_HOME=$home VYR_MIDI_API=none VYR_RIYA_LIBRARY=$riya "$player" --headless --ticks 0 >/dev/null 2>&1
  sed -i -e "s|^CONTENT_DIRECTORY_NAME=.*\r\$|CONTENT_DIRECTORY_NAME=$repo/assets/\r|" \
      -e "s|^DISPLAY_LASER=.*\r\$|DISPLAY_LASER=1\r|" "$home/VYR_Player.ini"
  (cd "$home" && VYR_PLAYER_HOME=$home VYR_MIDI_API=none VYR_RIYA_LIBRARY=$riya RIYA_SIM_OUT=$home/dac.trace \
     "$player" --headless --ticks "$ticks" --print-status --record "$home/take.ild" --snapshot "$home/shot.png" \
     "$@" "$repo/$show" >"$home/stdout.txt" 2>"$home/stderr.txt") || echo "exit $?" >>"$home/stdout.txt"
  mkdir -p "$out/$name"
  for f in dac.trace take.ild shot.png stdout.txt stderr.txt VYR_Player.ini VYR_Player_log.txt; do
    if [[ -f $home/$f ]]; then
      # Paths of the temporary home differ from run to run.
      if [[ $f == *.txt || $f == *.ini ]]; then
        sed -e "s|$home|HOME|g" -e "s|$repo|REPO|g" "$home/$f" >"$out/$name/$f"
      else
        cp "$home/$f" "$out/$name/$f"
      fi
    fi
  done
  rm -rf "$home"
}

run script 300 assets/demo.cts --at 200:30002 --at 220:30001 --at 300:32816
run live 340 assets/demo.clv --at 10:1401 --at 60:1402 --at 100:1403 --at 120:30102 --at 121:30102 \
    --at 140:1460 --at 141:1401 --at 200:1402 --at 250:1461 --at 251:1404 --at 300:1041 --at 301:30300 \
    --at 320:1412
run abstract 200 assets/demo.abs --at 50:30100 --at 60:30300 --at 70:30210 --at 80:1181
run ilda 200 assets/demo.ild --at 20:30002 --at 40:30001 --at 60:1041 --at 61:30104 --at 62:30420 \
    --at 70:30310 --at 80:30350 --at 90:30390 --at 100:30410 --at 110:1313 --at 120:30321
run text 200 assets/demo.txt --at 30:1041 --at 31:30112 --at 40:30301

if [[ $mode == compare ]]; then
  if diff -r "$saved" "$out"; then
    echo "golden outputs identical"
  else
    echo "golden outputs DIFFER" >&2
    exit 1
  fi
fi
