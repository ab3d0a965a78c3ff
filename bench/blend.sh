#!/bin/sh
# blend.sh -- times the Boolean blend (mix, and, or, minus) of two closed
# spheres of 10k and of 100k triangles each that overlap in a lens, and of a
# prism whose caps have 100 to 600 vertices with a box running through both
# caps (few but large polygons) and with a wide box whose bottom face all the
# prism's sides cut (its pieces get about n^2 vertices). Prints seconds (the mix and the selection
# apart), polygon count, volume and open edges per operation, and the peak
# memory of each run. Then the closing of the seams alone, on a sliver hole
# of 400 segments beside a sphere of 160k triangles. Each STL file of a
# closed sphere named after the program is timed the same way against a
# turned, moved copy of itself.
# Usage: bench/blend.sh [path/to/blend_timing [sphere.stl ...]]
#   (build with -DCMAKE_BUILD_TYPE=Release for meaningful numbers; a UV sphere
#   of about 90k triangles, a fan at each pole, is a hard case: the inside
#   test runs through the other sphere's slivers)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program blend_timing "${1:-}"
require_gnu_time
[ $# -gt 0 ] && shift

for n in 10000 100000; do
    "$prog" "$n" 2>&1 >/dev/null
    measure "$prog" "$n"
    printf '  (whole run with mesh generation: %s s, peak %s MB)\n' "$secs" "$rss_mb"
done
for mode in prism prism-bottom; do
    for n in 100 200 300 400 600; do
        "$prog" "$mode" "$n" 2>&1 >/dev/null
        measure "$prog" "$mode" "$n"
        printf '  (whole run: %s s, peak %s MB)\n' "$secs" "$rss_mb"
    done
done
"$prog" sliver-hole 400 2>&1 >/dev/null
measure "$prog" sliver-hole 400
printf '  (whole run with mesh generation: %s s, peak %s MB)\n' "$secs" "$rss_mb"
for stl in "$@"; do
    "$prog" "$stl" 2>&1 >/dev/null
    measure "$prog" "$stl"
    printf '  (whole run with mesh reading: %s s, peak %s MB)\n' "$secs" "$rss_mb"
done
