#!/bin/sh
# repair.sh -- times the closed-shell orientation repair on closed tori of
# about 100k, 300k and 1M triangles with a third of their facets turned
# over: the STL load, attaching the search table and the repair, in wall
# seconds, with the peak memory of the whole run.
# Usage: bench/repair.sh [path/to/repair]
#   (default build/release/bin/repair, the Release build of scripts/demo,
#   else build/bin/repair)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program repair "${1:-}"
require_gnu_time

make_work_dir

printf '%-9s %9s %9s %9s %10s %12s\n' facets load_s attach_s repair_s inverted peak_RSS_MB
for n in 100000 300000 1000000; do
    stl=$work/torus.stl
    "$prog" gen "$n" "$stl" > /dev/null
    # The helper prints its own step times; GNU time gives the peak memory.
    measure_out=$work/out.txt measure "$prog" run "$stl"
    read -r facets load attach repair inverted result volume < "$work/out.txt"
    printf '%-9s %9s %9s %9s %10s %12s\n' "$facets" "$load" "$attach" "$repair" "$inverted" "$rss_mb"
    rm -f "$stl"
done
