#!/bin/sh
# load.sh -- times GxShell::LoadStl on generated grid meshes of about 100k,
# 300k and 1M facets, ASCII and binary, facets in row order and shuffled;
# prints wall seconds and peak memory of each load.
# Usage: bench/load.sh [path/to/stlload]
#   (default build/release/bin/stlload, the Release build of scripts/demo,
#   else build/bin/stlload)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program stlload "${1:-}"
require_gnu_time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-9s %-7s %-9s %9s %9s %12s\n' facets kind order file_MB seconds peak_RSS_MB
for n in 100000 300000 1000000; do
    for kind in binary ascii; do
        for order in rows shuffled; do
            stl=$work/mesh.stl
            "$prog" gen "$kind" "$order" "$n" "$stl" > /dev/null
            measure "$prog" load "$stl"
            mb=$(du -k "$stl" | awk '{ printf "%.1f", $1 / 1024 }')
            printf '%-9s %-7s %-9s %9s %9s %12s\n' "$n" "$kind" "$order" "$mb" "$secs" "$rss_mb"
            rm -f "$stl"
        done
    done
done
