#!/usr/bin/env bash
# A compiler launcher that logs each translation unit's start, end (seconds since the epoch) and
# object file to $TIME_UNIT_LOG, for bench/first-build.sh --units. Given to CMake as
# -DCMAKE_CXX_COMPILER_LAUNCHER=bench/time-unit.sh (absolute path).
out=""
prev=""
for a in "$@"; do
    [ "$prev" = "-o" ] && out=$a
    prev=$a
done
start=$(date +%s.%N)
"$@"
rc=$?
echo "$start $(date +%s.%N) $out" >> "${TIME_UNIT_LOG:-/dev/null}"
exit $rc
