#!/usr/bin/env bash
# Builds the fuzz targets (fuzz_load, fuzz_views, fuzz_object, fuzz_assets,
# fuzz_script, fuzz_chunks, fuzz_ue3, fuzz_mesh) and the seed writer (fuzz_write_seeds) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, into build-fuzz/ (or the
# directory given).
#
#   fuzz/build.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-fuzz}"

cmake -S "$root" -B "$build" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DPAKSCOPE_FUZZ=ON \
    -DPAKSCOPE_SANITIZE=ON \
    -DPAKSCOPE_GUI=OFF \
    -DPAKSCOPE_TESTS=OFF
nice -n 10 cmake --build "$build" -j"$(nproc)" --target fuzz_load fuzz_views fuzz_object fuzz_assets fuzz_script \
    fuzz_chunks fuzz_ue3 fuzz_mesh fuzz_write_seeds
