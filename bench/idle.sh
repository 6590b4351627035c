#!/bin/sh
# What the game costs at rest: the windowed game on the main menu and on a Large board (timer
# ticking), each side by side with a bare SDL2 window that presents once a second, under Xvfb
# (Mesa's software GL); and what a shuffle costs (the large-shuffle case below). Prints the CPU of
# each (% of one core, all threads, over DURATION seconds after a settling time) and its peak
# memory for RUNS runs, their medians and the ratio game / bare window.
#
#   bench/idle.sh [BUILD_DIR]        (default build/release; DURATION=30 RUNS=3 SETTLE=6)
#
# CASES chooses what is measured (default "main-menu large-board editor"): main-menu, large-board,
# editor (the layout editor on its starting layout), promo-panel (the promotion panel risen over a
# board, still, from a local feed; needs a build made against that feed, see bench/idle-promo.sh),
# large-shuffle (a Large board shuffled once a second with the S key, beside a bare window that
# presents at 60 Hz; also prints the game's frame rate; needs xdotool).
# GAME and BARE name other programs than the build's; LOG_MUST and LOG_MUST_NOT are lines the
# game's log must hold or must not (each run is refused otherwise); SHOT=PREFIX keeps a picture
# of the display as each run's measuring starts.
set -eu

build=${1:-build/release}
game=${GAME:-$build/twinstack}
bare=${BARE:-$build/bench/idle_bare_window}
duration=${DURATION:-30}
runs=${RUNS:-3}
settle=${SETTLE:-6}
for f in "$game" "$bare"; do
    [ -x "$f" ] || { echo "idle.sh: $f is missing; build first (make test)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "idle.sh: Xvfb is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
pids=
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A display of our own: the first free number from 90.
n=90
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=:$n
i=0
while [ ! -e /tmp/.X11-unix/X$n ]; do
    i=$((i + 1))
    [ $i -gt 50 ] && { echo "idle.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done

# Clock ticks of a process (user + system, all threads).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

median() { sort -n | awk '{a[NR] = $1} END {if (NR % 2) print a[(NR + 1) / 2]; else printf "%.2f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# measure NAME GAME-ARGS...: RUNS runs of the game beside the bare window.
measure() {
    name=$1
    shift
    : >"$work/$name.game"
    : >"$work/$name.bare"
    : >"$work/$name.gmem"
    : >"$work/$name.bmem"
    r=1
    while [ $r -le "$runs" ]; do
        # A player who has been through the lesson: a fresh store would open it instead of the menu.
        printf '{"size": "Large", "form": 1, "lessonDone": 1}\n' >"$work/prefs.json"
        rm -rf "$work/data"  # each run deals afresh: no game kept by the last one
        TWINSTACK_FPS=${fps:-} "$game" --size 1280x800 --prefs "$work/prefs.json" --data "$work/data" \
            --log "$work/$name.log" "$@" >/dev/null 2>&1 &
        g=$!
        "$bare" 1280 800 "${bare_rate:-1}" >/dev/null 2>&1 &
        b=$!
        pids="$g $b"
        sleep "$settle"
        kill -0 "$g" 2>/dev/null || { echo "idle.sh: the game stopped; see its log:" >&2; cat "$work/$name.log" >&2; exit 1; }
        # SHOT=PREFIX keeps a picture of the display at the start of each run (PREFIX.NAME.RUN.png).
        [ -n "${SHOT:-}" ] && import -window root "$SHOT.$name.$r.png" 2>/dev/null
        presser=
        if [ -n "${press:-}" ]; then
            win=$(xdotool search --pid "$g" | tail -1)
            (while :; do xdotool key --window "$win" "$press" 2>/dev/null || true; sleep 1; done) &
            presser=$!
            sleep 0.5
        fi
        rates_from=$(wc -l <"$work/$name.log")
        g0=$(ticks $g)
        b0=$(ticks $b)
        sleep "$duration"
        g1=$(ticks $g)
        b1=$(ticks $b)
        [ -n "$presser" ] && kill "$presser" 2>/dev/null || true
        # Peak resident memory of each, in MB.
        gmem=$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$g/status")
        bmem=$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$b/status")
        kill $g $b 2>/dev/null || true
        wait $g $b 2>/dev/null || true
        pids=
        # What the run must have shown (LOG_MUST) and must not have (LOG_MUST_NOT), by its log.
        if [ -n "${LOG_MUST:-}" ] && ! grep -q -- "$LOG_MUST" "$work/$name.log"; then
            echo "idle.sh: the game's log has no \"$LOG_MUST\":" >&2; cat "$work/$name.log" >&2; exit 1
        fi
        if [ -n "${LOG_MUST_NOT:-}" ] && grep -q -- "$LOG_MUST_NOT" "$work/$name.log"; then
            echo "idle.sh: the game's log has \"$LOG_MUST_NOT\":" >&2; cat "$work/$name.log" >&2; exit 1
        fi
        gp=$(echo "$g0 $g1 $hz $duration" | awk '{printf "%.2f", ($2 - $1) * 100 / $3 / $4}')
        bp=$(echo "$b0 $b1 $hz $duration" | awk '{printf "%.2f", ($2 - $1) * 100 / $3 / $4}')
        echo "$gp" >>"$work/$name.game"
        echo "$bp" >>"$work/$name.bare"
        echo "$gmem" >>"$work/$name.gmem"
        echo "$bmem" >>"$work/$name.bmem"
        printf '%-12s run %d: game %6s %%   bare window %6s %%   peak memory: game %s MB, bare window %s MB\n' \
            "$name" "$r" "$gp" "$bp" "$gmem" "$bmem"
        # With TWINSTACK_FPS the game logs its frame rate every 5 s: the lines of the measured time.
        [ -n "${fps:-}" ] && tail -n +"$((rates_from + 1))" "$work/$name.log" | grep 'frames a second' | sed 's/^/             /' || true
        r=$((r + 1))
    done
    gm=$(median <"$work/$name.game")
    bm=$(median <"$work/$name.bare")
    ratio=$(echo "$gm $bm" | awk '{if ($2 > 0) printf "%.2f", $1 / $2; else print "inf"}')
    gmm=$(median <"$work/$name.gmem")
    bmm=$(median <"$work/$name.bmem")
    above=$(echo "$gmm $bmm" | awk '{printf "%.1f", $1 - $2}')
    printf '%-12s median: game %6s %%   bare window %6s %%   ratio %s   peak memory %s MB, bare %s MB, %s MB above\n' \
        "$name" "$gm" "$bm" "$ratio" "$gmm" "$bmm" "$above"
}

echo "CPU in % of one core over ${duration} s, after ${settle} s to settle; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for c in ${CASES:-main-menu large-board editor}; do
    case $c in
        main-menu) measure main-menu ;;
        large-board) measure large-board --scene GameScene ;;
        editor) measure editor --editor ;;
        promo-panel) measure promo-panel --scene GameScene --assets "${PROMO_ASSETS:?set by bench/idle-promo.sh}" ;;
        large-shuffle)
            command -v xdotool >/dev/null || { echo "idle.sh: large-shuffle needs xdotool (scripts/install-deps)" >&2; exit 1; }
            press=s bare_rate=60 fps=1
            measure large-shuffle --scene GameScene
            press= bare_rate= fps= ;;
        *) echo "idle.sh: unknown case $c" >&2; exit 1 ;;
    esac
done
