#!/usr/bin/env bash
# Sets everything up, then builds and runs the whole test suite twice:
# a normal build and one under the address and undefined-behaviour sanitizers;
# then the tests with threads (the MIDI ring and service, the serial port's
# listener) under the thread sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# A test that fails is run once more before it counts: the real-time tests
# (network DACs at 100 kpps, a JACK server of the test's own) share two cores
# with everything else. A test that fails twice fails the run.
retry=(--repeat until-pass:2)
for preset in default asan; do
  echo "== $preset build =="
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j2 "${retry[@]}"
done
echo "== tsan build (threaded tests) =="
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan -j2 "${retry[@]}"
