#!/usr/bin/env bash
# What the program costs while the pointer moves over a page: starts
# build/pakscope on a virtual X display with GTK's default (overlay) scroll
# bars, opens a made-up package of 15,000 records per table through
# File > Open, and on each page in turn (the four lists, then the two trees,
# reached with Ctrl+PageDown) sweeps the pointer over its rows in ten moves,
# 0.3 s apart, above the scroll bars (a scroll bar under the pointer fades
# its highlight in, as GTK draws it, on every page alike). Prints, for each page, the CPU time the program took from the
# first move until one second after the last, and for comparison over as
# long a time with the pointer still.
#   bench/pointer-sweep.sh [BUILD_DIR]     (default build; needs xvfb-run and xdotool)
set -euo pipefail

if [[ ${1:-} == --on-display ]]; then
    program=$2 package=$3 work=$4
    wait_for()
    {
        timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1 ||
            { echo "pointer-sweep.sh: no window '$1' came up" >&2; exit 1; }
    }
    # CPU time of each thread of the process so far: "TID NANOSECONDS" lines.
    cpu_threads()
    {
        for task in /proc/"$pid"/task/*; do
            echo "${task##*/} $(cut -d ' ' -f 1 "$task"/schedstat 2>/dev/null || echo 0)"
        done
    }
    # Microseconds the threads took between two of those snapshots; a thread
    # that ended between them (an idle worker of GLib's, say) counts for
    # nothing rather than taking its whole past off the sum.
    cpu_us_between()
    {
        awk 'NR == FNR { before[$1] = $2; next } { ns += $2 - ($1 in before ? before[$1] : 0) }
             END { printf "%d\n", ns / 1000 }' "$1" "$2"
    }
    # utime + stime of /proc/PID/stat, in clock ticks.
    cpu_ticks()
    {
        sed 's/.*) //' /proc/"$pid"/stat | awk '{ print $12 + $13 }'
    }
    measure()
    {
        local label=$1 moves=$2
        local ticks0 ticks1
        cpu_threads >"$work/threads0"
        ticks0=$(cpu_ticks)
        for ((i = 0; i < 10; ++i)); do
            if [[ $moves == yes ]]; then
                xdotool mousemove --window "$main" $((x0 + i * step)) $((y0 - (i % 2) * 40))
            fi
            sleep 0.3
        done
        sleep 1
        cpu_threads >"$work/threads1"
        ticks1=$(cpu_ticks)
        printf '%-34s %8.1f ms CPU (%d ms by /proc/PID/stat)\n' "$label" \
            "$(echo "$(cpu_us_between "$work/threads0" "$work/threads1") / 1000" | bc -l)" \
            $(((ticks1 - ticks0) * 1000 / $(getconf CLK_TCK)))
    }

    cd "$work" # the program writes Pakscope.log here
    "$program" 2>"$work/stderr.txt" &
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
    # A click on the Exports tab, where the default theme and fonts of
    # Debian 12 put it, gives the notebook the keyboard; then back to the
    # first page.
    sleep 0.5
    xdotool mousemove --window "$main" 174 38 click 1
    sleep 1
    xdotool key ctrl+Prior ctrl+Prior
    sleep 1

    eval "$(xdotool getwindowgeometry --shell "$main")"
    x0=$((WIDTH / 5)) y0=$((HEIGHT / 2)) step=$((WIDTH / 20))
    xdotool mousemove --window "$main" "$x0" "$y0"
    sleep 2
    measure "pointer still, 4 s" no
    for page in Tables Names Exports Imports "Export Tree" "Import Tree"; do
        if [[ $page != Tables ]]; then
            xdotool key ctrl+Next
        fi
        xdotool mousemove --window "$main" "$x0" "$y0"
        sleep 2
        measure "ten pointer moves over $page" yes
    done
    echo "Gtk warnings on standard error: $(grep -c 'Gtk-WARNING' "$work/stderr.txt" || true)"
    exit 0
fi

cd "$(dirname "$0")/.."
build=${1:-build}
for tool in xvfb-run xdotool bc; do
    command -v "$tool" >/dev/null || { echo "pointer-sweep.sh needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package=$("$build/bench/pakscope-bench-package" --dir /tmp/pakscope-bench 15000)
unset GTK_OVERLAY_SCROLLING
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 LANG=C.UTF-8
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --on-display "$(realpath "$build/pakscope")" \
    "$package" "$work"
