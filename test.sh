#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; the window tests
# run under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build -DPAKSCOPE_TESTS=ON -DPAKSCOPE_WERROR=ON
cmake --build build -j"$jobs"

# Quiet GTK: no settings daemon or accessibility bus in a virtual display.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j"$jobs")

# Everything that runs without a display, once more under AddressSanitizer
# and UndefinedBehaviorSanitizer.
cmake -S . -B build-sanitize -DPAKSCOPE_SANITIZE=ON -DPAKSCOPE_GUI=OFF -DPAKSCOPE_BENCH=OFF \
    -DPAKSCOPE_WERROR=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ctest --output-on-failure -j"$jobs")

# Every fuzz target for about a minute on its seeds (and on what earlier runs
# found), built with clang and libFuzzer, so that no change lands unfuzzed.
fuzz/build.sh build-fuzz
for target in load views object assets script chunks ue3 mesh; do
    PAKSCOPE_FUZZ_BUILD=build-fuzz fuzz/run.sh "$target" 60
done
