#!/usr/bin/env bash
# Runs every benchmark at 10,000, 100,000 and 1,000,000 records per table
# and writes the table of figures and ratios (docs/performance.md takes it).
#   bench/run.sh [BUILD_DIR]      (default build; needs xvfb-run for the window figures)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$build/bench/pakscope-bench" --runs 5 10000 100000 1000000 2>/dev/null | grep -v -e '^| benchmark' -e '^|---' >"$out/figures"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
for size in 10000 100000 1000000; do
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        "$build/bench/pakscope-bench-gui" --runs 3 "$size" 2>/dev/null | grep -v -e '^| benchmark' -e '^|---' >>"$out/figures"
done

# One row per benchmark: its figure at each size and the growth from
# 100,000 to 1,000,000 records.
awk -F' *\\| *' '
    { name = $2; size = $3; value[name, size] = $4; unit[name] = $5;
      if (!(name in seen)) { seen[name] = 1; order[++count] = name } }
    END {
        print "| benchmark | unit | 10,000 | 100,000 | 1,000,000 | 1,000,000 / 100,000 |"
        print "|---|---|---:|---:|---:|---:|"
        for (i = 1; i <= count; ++i) {
            n = order[i]
            growth = (value[n, 100000] > 0) ? sprintf("%.1f", value[n, 1000000] / value[n, 100000]) : "-"
            printf "| %s | %s | %s | %s | %s | %s |\n", n, unit[n], value[n, 10000], value[n, 100000], value[n, 1000000], growth
        }
    }' "$out/figures"
