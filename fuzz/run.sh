#!/usr/bin/env bash
# Runs one fuzz target built by fuzz/build.sh, niced, on a corpus that grows
# between runs, with fresh seed packages and the memory and time limits.
#
#   fuzz/run.sh load|views|object|assets|script|chunks|ue3|mesh [SECONDS] [libFuzzer options...]
#
# Environment:
#   PAKSCOPE_FUZZ_BUILD        the build directory (default: build-fuzz)
#   PAKSCOPE_FUZZ_WORK         seeds, corpora and findings (default: build-fuzz/fuzz-work)
#   PAKSCOPE_FUZZ_EXTRA_SEEDS  more read-only seed directories, separated by ':'
#                              (e.g. ../shared/samples)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: fuzz/run.sh load|views|object|assets|script|chunks|ue3|mesh [SECONDS] [libFuzzer options...]}"
seconds="${2:-600}"
shift $(($# >= 2 ? 2 : 1))
case "$target" in
load | views | object | assets | script | chunks | ue3 | mesh) ;;
*)
    echo "fuzz/run.sh: no target '$target': load, views, object, assets, script, chunks, ue3 or mesh" >&2
    exit 2
    ;;
esac

build="${PAKSCOPE_FUZZ_BUILD:-$root/build-fuzz}"
work="${PAKSCOPE_FUZZ_WORK:-$build/fuzz-work}"
corpus="$work/corpus-$target"
artifacts="$work/findings-$target"
mkdir -p "$corpus" "$artifacts"
"$build/fuzz/fuzz_write_seeds" "$work/seeds" "$work/seeds-object" "$work/seeds-chunks" \
    "$work/seeds-ue3" "$work/seeds-mesh" >/dev/null
# fuzz_object reads object data, fuzz_mesh mesh data, fuzz_chunks stored files of compressed
# chunks, the others package files (fuzz_ue3 from Unreal Engine 3 ones).
seeds="$work/seeds"
[[ $target == object ]] && seeds="$work/seeds-object"
[[ $target == chunks ]] && seeds="$work/seeds-chunks"
[[ $target == ue3 ]] && seeds="$work/seeds-ue3"
[[ $target == mesh ]] && seeds="$work/seeds-mesh"

extra=()
if [[ -n "${PAKSCOPE_FUZZ_EXTRA_SEEDS:-}" ]]; then
    IFS=: read -r -a extra <<<"$PAKSCOPE_FUZZ_EXTRA_SEEDS"
fi

# New inputs go to the first directory only: the others are read.
exec nice -n 10 "$build/fuzz/fuzz_$target" \
    -max_total_time="$seconds" \
    -max_len=1048576 \
    -rss_limit_mb=2048 \
    -malloc_limit_mb=64 \
    -timeout=10 \
    -print_final_stats=1 \
    -artifact_prefix="$artifacts/" \
    "$@" "$corpus" "$seeds" "${extra[@]}"
