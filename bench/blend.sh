#!/bin/sh
# blend.sh -- times the Boolean blend (mix, and, or, minus) of two closed
# spheres of 10k and of 100k triangles each that overlap in a lens. Prints
# seconds, selection seconds, polygon count and volume per operation, and the
# peak memory of each run. Each STL file of a closed sphere named after the
# program is timed the same way against a moved copy of itself, mix and and
# only (its selection runs the inside test through the other sphere's slivers).
# Usage: bench/blend.sh [path/to/blend_timing [sphere.stl ...]]
#   (build with -DCMAKE_BUILD_TYPE=Release for meaningful numbers)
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
for stl in "$@"; do
    "$prog" "$stl" and 2>&1 >/dev/null
    measure "$prog" "$stl" and
    printf '  (whole run with mesh reading: %s s, peak %s MB)\n' "$secs" "$rss_mb"
done
