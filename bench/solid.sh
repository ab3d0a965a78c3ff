#!/bin/sh
# solid.sh -- times the solid queries on generated meshes: building a shell
# octree of depth 6 over a closed bumpy sphere of about 200k triangles,
# merging the vertices of a triangle soup of about 1M triangles through a
# 32x32x32 lattice, and the collision test of two interpenetrating spheres
# of about 100k triangles each (marking every meeting polygon, then the
# last meeting pair). Prints seconds per stage, what each found, and the
# peak memory of each run. Then the growth on degenerate input, each timed
# at two sizes with the ratio of the times (about the ratio of the sizes
# when the growth is linear, its square when quadratic): 100k and 1M
# vertices at one point merged, 8k and 32k triangles whose corners all sit
# at one point ANDed with a unit box, a box grid over 40k and 400k
# identical boxes; the peak memory is that of the larger size.
# Usage: bench/solid.sh [path/to/solid_timing]
#   (default build/release/bin/solid_timing, else build/bin/solid_timing;
#   build with -DCMAKE_BUILD_TYPE=Release for meaningful numbers)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-}
if [ -z "$prog" ]; then
    prog=$here/build/release/bin/solid_timing
    [ -x "$prog" ] || prog=$here/build/bin/solid_timing
fi
if [ ! -x "$prog" ]; then
    echo "solid_timing not found at $prog; build first (cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release && cmake --build build/release --target solid_timing)" >&2
    exit 1
fi
. "$here/bench/lib.sh"
require_gnu_time

for stage in "octree 200000 6" "merge 1000000" "collision 100000" \
    "growth merge 100000 1000000" "growth blend 8000 32000" "growth boxgrid 40000 400000"; do
    # shellcheck disable=SC2086
    "$prog" $stage
    # shellcheck disable=SC2086
    measure "$prog" $stage
    printf '  (whole run with mesh generation: %s s, peak %s MB)\n' "$secs" "$rss_mb"
done
