#!/bin/sh
# lattice.sh -- times the lattice over a closed torus of about 200k
# triangles: build, 1M inside tests and 100k nearest-polygon queries at random
# points of its box, each beside a plain bounding-volume tree as reference,
# with the heap allocations of the query loops and the peak memory.
# Usage: bench/lattice.sh [path/to/latticequery]
#   (default build/release/bin/latticequery, the Release build of
#   scripts/demo, else build/bin/latticequery)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program latticequery "${1:-}"
require_gnu_time

"$prog" 200000 1000000 100000
measure "$prog" 200000 1000000 100000
printf 'whole run %s s, peak RSS %s MB\n' "$secs" "$rss_mb"
