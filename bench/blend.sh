#!/bin/sh
# blend.sh -- times the Boolean blend (mix, and, or, minus) of two closed
# spheres of 10k and of 100k triangles each that overlap in a lens, then of
# each sphere STL file given (the file and a turned, moved copy of it).
# Prints seconds, polygon count, volume and open edges per operation, and the
# peak memory of each run.
# Usage: bench/blend.sh [path/to/blend_timing [sphere.stl ...]]
#   (build with -DCMAKE_BUILD_TYPE=Release for meaningful numbers; a UV
#   sphere STL of about 90k triangles: a fan at each pole and two triangles
#   per quadrilateral, 150 rings of 300 segments, radius 1)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program blend_timing "${1:-}"
[ $# -gt 0 ] && shift
require_gnu_time

for n in 10000 100000 "$@"; do
    "$prog" "$n" 2>&1 >/dev/null
    measure "$prog" "$n"
    printf '  (whole run with mesh generation: %s s, peak %s MB)\n' "$secs" "$rss_mb"
done
