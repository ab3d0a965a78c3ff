#!/bin/sh
# booleans_growth.sh -- how the time of a Boolean grows on inputs that share
# many planes. A 10 x 10 x 2 plate with a round through-hole of n sides,
# triangulated as a CAD export writes it (4n + 16 triangles), against a copy
# of itself shifted along x by a quarter of its width: their top faces lie
# in one plane, and so do their bottom faces and two of their sides. For
# each size and operation (each call in a process of its own) it prints the
# seconds of the call, the peak memory of the process, the lines the library
# printed, the status and the result's polygons, then the time's ratio per
# doubling of the triangles against the size before.
# Usage: bench/booleans_growth.sh [path/to/cad_timing]
#   SIDES="256 512 1024" (default) sets the sizes, in increasing order;
#   MOVE="2.5 0 0" (default) sets the shift of the copy: MOVE="2.5 0 0.5"
#   moves it off the planes of the first plate's top and bottom.
#   (build with -DCMAKE_BUILD_TYPE=Release for meaningful numbers; at the
#   default sizes the run takes some three minutes)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program cad_timing "${1:-}"
require_gnu_time

make_work_dir

sides=${SIDES:-256 512 1024}
move=${MOVE:-2.5 0 0}
for op in and or minus; do
    eval "last_$op="
done
for n in $sides; do
    # shellcheck disable=SC2086 # the shift is three words
    "$prog" -o "$work/A.off" plate 0 0 0 10 10 2 "$n" &&
        "$prog" -o "$work/B.off" plate 0 0 0 10 10 2 "$n" move $move ||
        { echo "cannot make the plates of $n sides" >&2; exit 1; }
    triangles=$((4 * n + 16))
    for op in and or minus; do
        # The library's messages are counted as they come (they can run to
        # millions of lines), less the line cad_timing puts before the call.
        measure sh -c '"$1" "$2" "$3" "$4" 2>"$5" | wc -l >"$6"' sh \
            "$prog" "$work/A.off" "$work/B.off" "$op" "$work/call" "$work/lines"
        # cad_timing's line: the operation, seconds, "s", status, polygons.
        read -r _ call _ status polygons _ < "$work/call" || { echo "$op: no result line" >&2; exit 1; }
        lines=$(($(cat "$work/lines") - 1))
        eval "last=\$last_$op"
        awk -v n="$n" -v tri="$triangles" -v op="$op" -v t="$call" -v rss="$rss_mb" -v lines="$lines" \
            -v status="$status" -v polygons="$polygons" -v last="$last" 'BEGIN {
            printf "plate of %d sides (%d triangles each), %-5s %8.2f s, peak %7.1f MB, %9d lines printed, %s, %d polygons",
                n, tri, op, t, rss, lines, status, polygons
            split(last, before, " ")
            if (last == "")
                printf "\n"
            else if (before[2] > 0 && t > 0)
                printf "; x%.1f per doubling\n", exp(log(t / before[2]) * log(2) / log(tri / before[1]))
            else
                printf "; (too fast to tell)\n"
        }'
        eval "last_$op=\"$triangles $call\""
    done
done
