#!/bin/sh
# load.sh -- times GxShell::LoadStl on generated grid meshes of about 100k,
# 300k and 1M facets, ASCII and binary, facets in row order and shuffled;
# prints wall seconds and peak memory of each load.
# Usage: bench/load.sh [path/to/stlload]
#   (default build/bin/stlload, else build/release/bin/stlload; build with
#   -DCMAKE_BUILD_TYPE=Release for meaningful numbers)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-}
if [ -z "$prog" ]; then
    prog=$here/build/bin/stlload
    [ -x "$prog" ] || prog=$here/build/release/bin/stlload
fi
if [ ! -x "$prog" ]; then
    echo "stlload not found at $prog; build first (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build --target stlload)" >&2
    exit 1
fi
if [ ! -x /usr/bin/time ]; then
    # GNU time gives the peak memory figure.
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y time
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-9s %-7s %-9s %9s %9s %12s\n' facets kind order file_MB seconds peak_RSS_MB
for n in 100000 300000 1000000; do
    for kind in binary ascii; do
        for order in rows shuffled; do
            stl=$work/mesh.stl
            "$prog" gen "$kind" "$order" "$n" "$stl" > /dev/null
            /usr/bin/time -v -o "$work/time" "$prog" load "$stl" 2> /dev/null
            secs=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time" |
                awk -F: '{ s = 0; for (k = 1; k <= NF; k++) s = s * 60 + $k; printf "%.2f", s }')
            rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
            mb=$(du -k "$stl" | awk '{ printf "%.1f", $1 / 1024 }')
            printf '%-9s %-7s %-9s %9s %9s %12s\n' "$n" "$kind" "$order" "$mb" "$secs" \
                "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"
            rm -f "$stl"
        done
    done
done
