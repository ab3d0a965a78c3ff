#!/bin/sh
# repair.sh -- times the closed-shell orientation repair on closed tori of
# about 100k, 300k and 1M triangles with a third of their facets turned
# over: the STL load, attaching the search table and the repair, in wall
# seconds, with the peak memory of the whole run.
# Usage: bench/repair.sh [path/to/repair]
#   (default build/bin/repair, else build/release/bin/repair; build with
#   -DCMAKE_BUILD_TYPE=Release for meaningful numbers)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-}
if [ -z "$prog" ]; then
    prog=$here/build/bin/repair
    [ -x "$prog" ] || prog=$here/build/release/bin/repair
fi
if [ ! -x "$prog" ]; then
    echo "repair not found at $prog; build first (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build --target repair)" >&2
    exit 1
fi
. "$here/bench/lib.sh"
require_gnu_time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-9s %9s %9s %9s %10s %12s\n' facets load_s attach_s repair_s inverted peak_RSS_MB
for n in 100000 300000 1000000; do
    stl=$work/torus.stl
    "$prog" gen "$n" "$stl" > /dev/null
    out=$work/out.txt
    _report=$(mktemp)
    /usr/bin/time -v -o "$_report" "$prog" run "$stl" > "$out"
    rss_mb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$_report" | awk '{ printf "%.1f", $1 / 1024 }')
    rm -f "$_report"
    read -r facets load attach repair inverted result volume < "$out"
    printf '%-9s %9s %9s %9s %10s %12s\n' "$facets" "$load" "$attach" "$repair" "$inverted" "$rss_mb"
    rm -f "$stl"
done
