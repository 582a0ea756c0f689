#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each one over its seeds and then
# for a few seconds more, so a fuzzer that no longer builds, or that crashes at
# once, is caught. Longer runs are for by hand (see the README).
#   scripts/fuzz-smoke.sh [SECONDS]     default 5 seconds a fuzzer
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixtures=../shared/fixtures

# The files a fuzzer starts from: the bundled show content and the
# third-party fixtures, when they are there, by the format each one reads.
seeds_for() {
  case "$1" in
    fuzz_ilda)  ls assets/*.ild "$fixtures"/ilda/*.ild ;;
    fuzz_font)  ls assets/default_font.ild ;;
    fuzz_abstract) ls assets/*.abs ;;
    fuzz_text)  ls assets/*.txt ;;
    fuzz_cts)   ls assets/*.cts ;;
    fuzz_clv)   ls assets/*.clv fuzz/seeds/fuzz_clv/* ;;
    *) [[ -d fuzz/seeds/$1 ]] && ls -d fuzz/seeds/"$1"/* ;;
  esac 2>/dev/null || true
}

ran=0
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [[ -f $fuzzer && -x $fuzzer ]] || continue
  name=$(basename "$fuzzer")
  corpus=$work/$name
  mkdir -p "$corpus"
  while read -r seed; do
    [[ -n $seed ]] && cp "$seed" "$corpus/"
  done < <(seeds_for "$name")
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$work/$name-")
  [[ -f fuzz/$name.dict ]] && args+=(-dict="fuzz/$name.dict")
  echo "== $name: $(ls "$corpus" | wc -l) seeds, ${seconds} s =="
  if ! "$fuzzer" "${args[@]}" "$corpus" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log" >&2
    echo "$name failed" >&2
    exit 1
  fi
  grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs)' "$work/$name.log" | tail -n 1 || true
  ran=$((ran + 1))
done
if ((ran == 0)); then
  echo "no fuzzer was built" >&2
  exit 1
fi
echo "$ran fuzzers ran clean"
