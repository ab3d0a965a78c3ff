#!/bin/sh
# heightprobe.sh -- times heightprobe with a 1000x1000 probe of a generated
# closed mesh (a bumpy sphere of about 70,000 triangles) and of a 700x700
# terrain made by heightmesh (about 1,000,000 triangles). For each mesh it
# prints the processor time of every stage (load, lattice, rays, write) and
# the peak memory, once through the library as heightprobe runs them and once through
# a plain ray caster over a bounding-volume tree (the baseline), then the
# wall time and peak memory of heightprobe itself. It checks that both give
# the same grid.
# Usage: bench/heightprobe.sh [build-dir]   (default build; configured for
# a Release or RelWithDebInfo build, the targets are built here)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "no CMake build in $build; configure first (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release)" >&2
    exit 1
fi
cmake --build "$build" -j2 --target heightprobe heightmesh heightprobe_timing >/dev/null
bin=$build/bin
. "$here/bench/lib.sh"
require_gnu_time

make_work_dir

"$bin/heightprobe_timing" sphere "$work/sphere.stl" 132
awk -v n=700 'BEGIN {
    printf "%d %d\n", n, n
    for (j = 0; j < n; j++)
        for (i = 0; i < n; i++)
            printf "%10.6f %10.6f %10.6f\n", i, j, 20 * sin(i / 37.0) * cos(j / 53.0) + 0.01 * i * j / n
}' > "$work/terrain.grd"
"$bin/heightmesh" "$work/terrain.grd"
mv "$work/terrain_grd.stl" "$work/terrain.stl"

for mesh in sphere terrain; do
    stl=$work/$mesh.stl
    facets=$(grep -c 'facet normal' "$stl")
    echo "== $mesh: $facets triangles, 1000x1000 rays"
    "$bin/heightprobe_timing" lattice "$stl" 1000 1000 "$work/lattice.grd"
    "$bin/heightprobe_timing" aabb "$stl" 1000 1000 "$work/aabb.grd"
    measure "$bin/heightprobe" "$stl" 1000 1000
    printf 'heightprobe end to end %s s  peak %s MB\n' "$secs" "$rss_mb"
    cmp -s "$work/lattice.grd" "$work/$mesh.grd" || echo "warning: the timing run and heightprobe wrote different grids"
    # Both casters must find the same surface: count the points whose
    # heights differ by more than 0.001.
    paste "$work/lattice.grd" "$work/aabb.grd" | awk 'NR > 1 {
        d = $3 - $6; if (d < 0) d = -d; if (d > 1e-3) bad++ }
        END { printf "points where lattice and tree differ: %d\n", bad + 0 }'
    rm -f "$work/lattice.grd" "$work/aabb.grd" "$work/$mesh.grd"
done
