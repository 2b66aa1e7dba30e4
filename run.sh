#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pakscope.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build -DPAKSCOPE_TESTS=OFF
cmake --build build --target pakscope -j"$(nproc)"
exec build/pakscope
