#!/usr/bin/env bash
# Takes docs/screenshot.png: Pakscope on a virtual X display, with a sample
# package opened through File > Open as a person would.
#   scripts/screenshot.sh [BUILD_DIR]    (default: build)
# Builds pakscope and the sample package writer of the tests into BUILD_DIR
# first. Needs xvfb-run and xdotool (scripts/install-deps.sh test installs
# them), xwd (Debian package x11-apps) and convert (imagemagick).
set -euo pipefail

if [[ ${1:-} == --on-display ]]; then
    # Second part, run by xvfb-run: start the program, open the package,
    # show the Exports page and take the picture.
    program=$2 package=$3 picture=$4
    wait_for()
    {
        timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1 ||
            { echo "screenshot.sh: no window '$1' came up" >&2; exit 1; }
    }

    cd "$(dirname "$package")" # the program writes Pakscope.log here
    "$program" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
    main=$(wait_for '^Pakscope$')
    wait_for '^Pakscope Log$' >/dev/null

    xdotool windowfocus --sync "$main" key --delay 200 alt+f o
    dialog=$(wait_for '^Open file$')
    xdotool windowfocus --sync "$dialog" key ctrl+l
    sleep 0.5
    xdotool type --delay 20 "$package"
    xdotool key Return
    wait_for "^$(basename "$package")\$" >/dev/null
    # A click on the Exports tab (where the default theme and fonts of
    # Debian 12 put it), then the pointer out of the way.
    sleep 0.5
    xdotool mousemove --window "$main" 174 38 click 1
    xdotool mousemove 0 0
    sleep 1
    xwd -root -silent | convert xwd:- -trim +repage "$picture"
    exit 0
fi

cd "$(dirname "$0")/.."
build=${1:-build}

missing=()
for tool in xvfb-run:xvfb xdotool:xdotool xwd:x11-apps convert:imagemagick; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "screenshot.sh needs the Debian packages: ${missing[*]}" >&2
    echo "install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -DPAKSCOPE_TESTS=ON
elif grep -q '^PAKSCOPE_TESTS:BOOL=OFF' "$build/CMakeCache.txt"; then
    echo "screenshot.sh writes its package with the tests' code: $build is built without" >&2
    echo "the tests (PAKSCOPE_TESTS=OFF); give a build directory that has them" >&2
    exit 1
fi
cmake --build "$build" -j"$(nproc)" --target pakscope sample_package

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/UnrealTournament/System"
package=$work/UnrealTournament/System/DemoGame.u
"$build/tests/install/sample_package" "$package"

mkdir -p docs
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$(realpath "$build/pakscope")" \
    "$package" "$PWD/docs/screenshot.png"
echo "Wrote docs/screenshot.png"
