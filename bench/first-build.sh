#!/usr/bin/env bash
# The first build a newcomer waits for: a cold `make play` (the game, its art and its catalogues)
# beside a cold `make test`'s build (everything: the game, the tools, the tests, the benchmarks),
# each in a fresh build folder, without ccache. The machine may be shared, so the pair runs
# several rounds, taking turns at going first, and every figure is printed with the load average
# before and after it.
#
#   bench/first-build.sh [--rounds N] [--start N] [--jobs N] [--units] [--play-only]
#
#   --rounds N    pairs to run (default 2)
#   --start N     the number of the first round (default 1): odd rounds build play first, even
#                 ones test first, so that a later run goes on taking turns
#   --jobs N      compile jobs (default 4)
#   --units       time every translation unit and link (bench/time-unit.sh) and print, for each
#                 play build, the slowest units and how busy the job slots were
#   --play-only   only the play build (to look at its units; no ratio)
#
# The build folders are build/first-build/{play,test}; they are removed before each build and
# left behind after the last one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

rounds=2
start=1
jobs=4
units=0
playOnly=0
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds=$2; shift 2 ;;
        --start) start=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --units) units=1; shift ;;
        --play-only) playOnly=1; shift ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

export CCACHE_DISABLE=1
out=$root/build/first-build
mkdir -p "$out"
results=$out/results.txt
: > "$results"

load() { cut -d' ' -f1 /proc/loadavg; }
now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc; }

# One cold build: kind is play (the target `make play` builds) or test (everything `make test` builds).
build() {
    local kind=$1 round=$2
    local dir=$out/$kind
    rm -rf "$dir"
    local args=(-S "$root" -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithAssert)
    if [ "$units" = 1 ]; then
        args+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$root/bench/time-unit.sh"
               -DCMAKE_CXX_LINKER_LAUNCHER="$root/bench/time-unit.sh")
    fi
    local target=()
    [ "$kind" = play ] && target=(--target twinstack-play)
    local before t0 configure total after
    before=$(load)
    t0=$(now)
    cmake "${args[@]}" > "$out/$kind-configure.log"
    configure=$(since "$t0")
    t0=$(now)
    export TIME_UNIT_LOG=$out/$kind-units.log
    : > "$TIME_UNIT_LOG"
    cmake --build "$dir" -j "$jobs" "${target[@]}" > "$out/$kind-build.log" 2>&1 ||
        { echo "the $kind build failed: see $out/$kind-build.log" >&2; exit 1; }
    total=$(since "$t0")
    after=$(load)
    printf 'round %s  %-4s  configure %5.1f s  build %6.1f s  load %s -> %s\n' \
        "$round" "$kind" "$configure" "$total" "$before" "$after" | tee -a "$results"
    echo "$round $kind $total" >> "$out/times.txt"
    if [ "$units" = 1 ] && [ "$kind" = play ]; then
        awk -v wall="$total" -v jobs="$jobs" '{ busy += $2 - $1; n++ }
            END { printf "    busy %.1f s in %d units and links: %.2f of %d job slots over the build\n",
                  busy, n, busy / wall, jobs }' "$TIME_UNIT_LOG" | tee -a "$results"
        awk '{ print $2 - $1, $3 }' "$TIME_UNIT_LOG" | sort -rn | head -15 |
            awk '{ n = split($2, p, "/"); printf "    %5.1f s  %s\n", $1, p[n] }' | tee -a "$results"
    fi
}

: > "$out/times.txt"
for ((r = start; r < start + rounds; r++)); do
    if [ "$playOnly" = 1 ]; then
        build play "$r"
    elif [ $((r % 2)) = 1 ]; then
        build play "$r"
        build test "$r"
    else
        build test "$r"
        build play "$r"
    fi
done

if [ "$playOnly" = 0 ]; then
    awk '{ t[$1, $2] = $3; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
         END { for (i = 1; i <= n; i++) printf "round %d  play / test %.2f\n", order[i], t[order[i], "play"] / t[order[i], "test"] }' \
        "$out/times.txt" | tee -a "$results"
fi
echo "(cores $(nproc), jobs $jobs, $(uname -m); figures in $results)"
