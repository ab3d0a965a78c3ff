#!/bin/sh
# load.sh -- times GxShell::LoadStl on generated grid meshes of about 100k,
# 300k and 1M facets, ASCII and binary, facets in row order and shuffled;
# prints the least wall seconds of several runs (the machine may be shared)
# and peak memory of each load, and for binary files the same for the plain
# reference reader (stlload ref) and LoadStl's time as a multiple of it.
# Usage: bench/load.sh [path/to/stlload]
#   (default build/release/bin/stlload, the Release build of scripts/demo,
#   else build/bin/stlload); RUNS=n sets the runs per figure (default 3).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program stlload "${1:-}"
require_gnu_time
runs=${RUNS:-3}

make_work_dir

# Sets secs to the least wall time of $runs runs of the command, rss_mb to
# the peak memory of the last one.
measure_min()
{
    best=
    i=0
    while [ "$i" -lt "$runs" ]; do
        measure "$@"
        best=$(awk -v a="${best:-$secs}" -v b="$secs" 'BEGIN { printf "%.2f", b < a ? b : a }')
        i=$((i + 1))
    done
    secs=$best
}

printf '%-9s %-7s %-9s %9s %9s %12s %9s %7s\n' facets kind order file_MB seconds peak_RSS_MB ref_secs ratio
for n in 100000 300000 1000000; do
    for kind in binary ascii; do
        for order in rows shuffled; do
            stl=$work/mesh.stl
            "$prog" gen "$kind" "$order" "$n" "$stl" > /dev/null
            measure_min "$prog" load "$stl"
            load_secs=$secs
            load_rss=$rss_mb
            ref=- ratio=-
            if [ "$kind" = binary ]; then
                measure_min "$prog" ref "$stl"
                ref=$secs
                ratio=$(awk -v a="$load_secs" -v b="$ref" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
            fi
            mb=$(du -k "$stl" | awk '{ printf "%.1f", $1 / 1024 }')
            printf '%-9s %-7s %-9s %9s %9s %12s %9s %7s\n' "$n" "$kind" "$order" "$mb" "$load_secs" "$load_rss" \
                "$ref" "$ratio"
            rm -f "$stl"
        done
    done
done
