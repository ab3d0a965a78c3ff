#!/bin/sh
# heightmesh.sh -- times heightmesh on generated height grids of 250x250,
# 500x500 and 1000x1000 points and prints wall seconds and peak memory.
# Usage: bench/heightmesh.sh [path/to/heightmesh]
# Without a path it takes the release build of scripts/demo
# (build/release/bin/heightmesh), else the plain build (build/bin/heightmesh).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
    prog=$1
elif [ -x "$here/build/release/bin/heightmesh" ]; then
    prog=$here/build/release/bin/heightmesh
else
    prog=$here/build/bin/heightmesh
fi
if [ ! -x "$prog" ]; then
    echo "heightmesh not found at $prog; build first (scripts/demo)" >&2
    exit 1
fi
. "$here/bench/lib.sh"
require_gnu_time

make_work_dir

printf '%-10s %12s %12s %10s %14s\n' points input_MB output_MB seconds peak_RSS_MB
for n in 250 500 1000; do
    grid=$work/grid$n.grd
    # A smooth rolling surface, written as heightprobe writes its grids.
    awk -v n="$n" 'BEGIN {
        printf "%d %d\n", n, n
        for (j = 0; j < n; j++)
            for (i = 0; i < n; i++)
                printf "%10.6f %10.6f %10.6f\n", i, j, 20 * sin(i / 37.0) * cos(j / 53.0) + 0.01 * i * j / n
    }' > "$grid"
    measure "$prog" "$grid"
    in_mb=$(du -k "$grid" | awk '{ printf "%.1f", $1 / 1024 }')
    out_mb=$(du -k "$work/grid${n}_grd.stl" | awk '{ printf "%.1f", $1 / 1024 }')
    printf '%-10s %12s %12s %10s %14s\n' "${n}x${n}" "$in_mb" "$out_mb" "$secs" "$rss_mb"
    rm -f "$grid" "$work/grid${n}_grd.stl"
done
