#!/bin/sh
# load_compare.sh -- checks that two builds of stlload load STL files to the
# same shell: same result, messages, vertices, polygons, handles, keys,
# normals and colours. Files: grid meshes in row order and shuffled, corners
# crowded within the tolerance (with NaN corners and normals), ASCII and
# binary, and binary copies with a wrong facet count and trailing bytes; each
# also merged twice into one shell.
# Usage: bench/load_compare.sh OLD_STLLOAD NEW_STLLOAD [NFACETS]
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
old=$1
new=$2
n=${3:-300000}
make_work_dir

# Dumps the file with both builds (loaded TIMES times) and compares.
compare()
{
    "$old" dump "$1" "$work/old.txt" 0.00001 "$2" > "$work/old.msg"
    "$new" dump "$1" "$work/new.txt" 0.00001 "$2" > "$work/new.msg"
    if cmp -s "$work/old.txt" "$work/new.txt" && cmp -s "$work/old.msg" "$work/new.msg"; then
        echo "same      $(basename "$1") x$2: $(head -1 "$work/new.txt")"
    else
        echo "DIFFERENT $(basename "$1") x$2"
        status=1
    fi
}

status=0
for kind in binary ascii; do
    for order in rows shuffled crowded; do
        m=$n
        [ "$order" = crowded ] && m=$((n / 10))
        stl=$work/$kind-$order.stl
        "$old" gen "$kind" "$order" "$m" "$stl" > /dev/null
        compare "$stl" 1
        compare "$stl" 2
    done
done
# A header count that is wrong, then bytes after the last whole facet.
odd=$work/binary-odd.stl
cp "$work/binary-crowded.stl" "$odd"
printf '\377\377\000\000' | dd of="$odd" bs=1 seek=80 conv=notrunc 2> /dev/null
printf 'tail' >> "$odd"
compare "$odd" 1
exit $status
