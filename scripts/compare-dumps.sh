#!/usr/bin/env bash
# Compares what pakscope-dump prints at an earlier commit with what it prints
# now, on the sample packages (or the files given): every page, the header,
# every view of both trees, a few filters and sorts, every property list, and
# the files that --export and --export-scripts write (their paths, bytes and
# what the command prints). A change meant to leave the output alone must
# print nothing here and exit 0.
#
#   scripts/compare-dumps.sh REV [FILE...]
#
# REV is built (without windows or tests) in a temporary work tree; the
# current tree's pakscope-dump comes from build/ (PAKSCOPE_BUILD sets it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rev="${1:?usage: scripts/compare-dumps.sh REV [FILE...]}"
shift
now="${PAKSCOPE_BUILD:-$root/build}/dump/pakscope-dump"
[[ -x "$now" ]] || { echo "no $now: build the tree first" >&2; exit 2; }

files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
    samples="$root/../shared/samples"
    [[ -d "$samples" ]] || { echo "no sample packages at $samples: give files" >&2; exit 2; }
    mapfile -t files < <(find "$samples" -maxdepth 1 -type f ! -name '*.md' | sort)
fi

work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/tree" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
git -C "$root" worktree add --detach "$work/tree" "$rev" >/dev/null 2>&1
cmake -S "$work/tree" -B "$work/build" -DPAKSCOPE_GUI=OFF -DPAKSCOPE_TESTS=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" --target pakscope-dump >/dev/null
before="$work/build/dump/pakscope-dump"

runs=(
    ""
    "--header"
    "--page exports --sort 2 --sort 2"
    "--page exports --sort 4 --filter 6=Class"
    "--page imports --sort 6 --filter 2=^[A-M] --case-sensitive"
    "--page names --filter 0=!0 --sort 2"
)
for mode in 0 1 2 3 4 5 6; do runs+=("--tree exports --mode $mode"); done
for mode in 0 1; do runs+=("--tree imports --mode $mode"); done
runs+=("--properties")

# The commands that write files write into out/ of the folder each run
# starts in, so that the paths they print are the same; the written files
# are compared by their paths and bytes.
runs+=("--export out" "--export-scripts out")
run() { # PROGRAM FOLDER ARGS FILE: what it prints, its status, its files
    mkdir -p "$2"
    # shellcheck disable=SC2086
    (cd "$2" && "$1" $3 "$4" 2>&1; echo "exit $?")
    [[ ! -d "$2/out" ]] || (cd "$2" && find out -type f -print0 | sort -z | xargs -0r sha256sum)
    rm -rf "$2"
}

status=0
for file in "${files[@]}"; do
    for args in "${runs[@]}"; do
        a=$(run "$before" "$work/a" "$args" "$file")
        b=$(run "$now" "$work/b" "$args" "$file")
        if [[ "$a" != "$b" ]]; then
            echo "DIFFERS: pakscope-dump $args $file"
            # diff's status is 1 here: the comparison goes on to the end.
            diff <(echo "$a") <(echo "$b") | head -20 || true
            status=1
        fi
    done
done
[[ $status -eq 0 ]] && echo "same output on ${#files[@]} files, ${#runs[@]} runs each"
exit $status
