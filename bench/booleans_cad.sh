#!/bin/sh
# booleans_cad.sh -- times the Boolean operations on CAD parts: the pairs in
# bench/data/cad-booleans/ (each a directory with A.off, B.off and ref.json,
# the exact volumes of A, B and of each result), then the growth of a box
# cut flush with a model of a few thousand triangles. Each pair prints one
# line per operation (seconds, status, polygons, volume, open edges) beside
# the reference volume. The growth case is a zigzag star prism of 1,000 and
# of 2,000 triangles and a box flush with it on five sides (its top and
# bottom faces in the planes of the caps' triangles) that cuts it across;
# it prints the seconds of each operation at both sizes and their ratio
# (about 2 for a time that grows with the triangles, 4 with their square,
# 8 with their cube). The larger size takes some minutes.
# The pairs: c-candleStand (the OpenSCAD example candle stand, 8,064
# triangles, and a box flush with it on five sides), c-sign (3,268
# triangles, a box cut exactly at a level where 808 of its vertices lie),
# c-ex006 (11,884 triangles, a flush box) and b-candleStand (the candle
# stand and a copy of itself shifted along x: many coplanar faces). The
# models are OpenSCAD's public-domain examples, exported as triangles.
# Usage: bench/booleans_cad.sh [path/to/cad_timing [path/to/blend_timing]]
#   (build with -DCMAKE_BUILD_TYPE=Release for meaningful numbers)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program blend_timing "${2:-}"
blend=$prog
find_bench_program cad_timing "${1:-}"

# The reference value named $2 in the ref.json file $1.
ref()
{
    sed -n "s/.*\"$2\":\([-0-9.e+]*\).*/\1/p" "$1"
}

for dir in "$here"/bench/data/cad-booleans/*/; do
    name=$(basename "$dir")
    json=$dir/ref.json
    printf '%s: A %s triangles, B %s triangles; exact AND %s, OR %s, MINUS %s\n' "$name" \
        "$(ref "$json" triA)" "$(ref "$json" triB)" "$(ref "$json" AND)" "$(ref "$json" OR)" "$(ref "$json" MINUS)"
    "$prog" "$dir/A.off" "$dir/B.off" 2>&1 >/dev/null | sed 's/^/  /'
done

# The growth case runs once per size (every operation, each with its own
# mix); the seconds of operation $2 are read from the output $1.
seconds_of()
{
    printf '%s\n' "$1" | sed -n "s/^$2 *\([0-9.]*\) s.*/\1/p"
}
small=$("$blend" star-flush 250 2>&1 >/dev/null)
large=$("$blend" star-flush 500 2>&1 >/dev/null)
for op in and or minus; do
    t1=$(seconds_of "$small" "$op")
    t2=$(seconds_of "$large" "$op")
    awk -v op="$op" -v t1="$t1" -v t2="$t2" 'BEGIN {
        ratio = (t1 > 0) ? sprintf("%.1f", t2 / t1) : "(too fast to tell)"
        printf "growth: %s of a box flush with a star prism of 1000 triangles %s s, of 2000 %s s: x%s\n",
            op, t1, t2, ratio
    }'
done
