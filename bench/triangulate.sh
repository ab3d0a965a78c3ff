#!/bin/sh
# triangulate.sh -- times cutting one large polygon into triangles
# (GxShell::Triangulate, and GxShell::SaveBinStl, which does the same for
# every polygon of more than three vertices): a regular n-gon, the cap of a
# cylinder as a CAD export writes it, of 500 to 4000 vertices, a disc with a
# hole given as one polygon (a keyhole) of 500 to 2000, and a zigzag star
# (vertices alternately at radius 10 and 6, the outline of a gear or of
# lettering) of 1000 and 2000. Prints the seconds of each, then the growth
# checks: how many times longer the cap of 2000 vertices takes than the cap
# of 1000, and the zigzag star of 2000 than that of 1000 (the least of three
# runs each), beside 4 for a time that grows with the square of the
# vertices and 8 with the cube; and the peak memory of the largest cap.
# Usage: bench/triangulate.sh [path/to/triangulate_timing]
#   (default build/release/bin/triangulate_timing, else
#   build/bin/triangulate_timing; build with -DCMAKE_BUILD_TYPE=Release for
#   meaningful numbers)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program triangulate_timing "${1:-}"
require_gnu_time

for n in 500 1000 2000 4000; do
    "$prog" cap "$n"
done
for n in 500 1000 2000; do
    "$prog" ring "$n"
done
for n in 1000 2000; do
    "$prog" zigzag "$n"
done

# The least Triangulate seconds of three runs of shape $1 of $2 vertices.
least_seconds()
{
    for run in 1 2 3; do
        "$prog" "$1" "$2" | sed -n 's/.*Triangulate *\([0-9.]*\) s.*/\1/p'
    done | sort -n | head -n 1
}
# Prints the growth line of shape $1 (named $2) from 1000 to 2000 vertices.
growth()
{
    t1=$(least_seconds "$1" 1000)
    t2=$(least_seconds "$1" 2000)
    awk -v name="$2" -v t1="$t1" -v t2="$t2" 'BEGIN {
        ratio = (t1 > 0) ? sprintf("%.1f", t2 / t1) : "(too fast to tell)"
        printf "growth: %s of 1000 vertices %s s, of 2000 %s s: x%s (square x4, cube x8)\n", name, t1, t2, ratio
    }'
}
growth cap cap
growth zigzag "zigzag star"
measure "$prog" cap 4000
printf 'cap of 4000 vertices: whole run %s s, peak %s MB\n' "$secs" "$rss_mb"
