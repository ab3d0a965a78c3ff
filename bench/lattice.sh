#!/bin/sh
# lattice.sh -- times the lattice over a closed torus of about 200k
# triangles: build, 1M inside tests and 100k nearest-polygon queries at random
# points of its box, each beside a plain bounding-volume tree as reference,
# with the heap allocations of the query loops and the peak memory.
# Usage: bench/lattice.sh [path/to/latticequery]
#   (default build/bin/latticequery, else build/release/bin/latticequery;
#   build with -DCMAKE_BUILD_TYPE=Release for meaningful numbers)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-}
if [ -z "$prog" ]; then
    prog=$here/build/bin/latticequery
    [ -x "$prog" ] || prog=$here/build/release/bin/latticequery
fi
if [ ! -x "$prog" ]; then
    echo "latticequery not found at $prog; build first (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build --target latticequery)" >&2
    exit 1
fi
. "$here/bench/lib.sh"
require_gnu_time

"$prog" 200000 1000000 100000
measure "$prog" 200000 1000000 100000
printf 'whole run %s s, peak RSS %s MB\n' "$secs" "$rss_mb"
