#!/bin/sh
# booleans_compare.sh -- checks that two builds of cad_timing give every
# Boolean call (and, or, minus) the same result shell (cad_timing -d: status,
# positions, polygons, normals and attributes, exactly) and print the same
# messages (but the progress lines of long loops, which come with the clock):
# the check for a change meant only to make the Booleans faster.
# Corpus: the pairs of CASES_DIR (<case>/A.off and B.off), each call run
# under a time limit, and generated pairs that run in seconds: the small
# models among those files (at most 200 faces) and simple solids (boxes,
# spheres, prisms with n-gon caps), each paired with copies of itself
# turned by small angles, shifted (faces in one plane), turned 90 degrees,
# with boxes cut flush with its faces and at the level of its vertices, and
# with spheres and prisms about it, at several scales and far from the
# origin. Prints a line per call and a summary; exits non-zero when a call
# differs or the new build does not return in time. A call that the old
# build does not finish within the limit has no reference: it is reported
# with the new build's answer (status, volume beside the case's reference
# volume, open edges), not compared.
# Usage: bench/booleans_compare.sh OLD_CAD_TIMING NEW_CAD_TIMING [CASES_DIR]
#   LIMIT: seconds per call (default 300); JOBS: calls run side by side
#   (default 2); KEEP=1 keeps the work directory.
set -eu

# One call, run by the jobs below: OLD NEW LIMIT WORK NAME A B OP [REF]
if [ "${1:-}" = "--call" ]; then
    shift
    old=$1 new=$2 limit=$3 work=$4 name=$5 a=$6 b=$7 op=$8 ref=${9:-}
    out=$work/calls/$name.$op
    rcOld=0 rcNew=0
    timeout "$limit" "$old" "$a" "$b" -d "$out.old.dump" "$op" > "$out.old.out" 2> "$out.old.err" || rcOld=$?
    timeout "$limit" "$new" "$a" "$b" -d "$out.new.dump" "$op" > "$out.new.out" 2> "$out.new.err" || rcNew=$?
    told=$(awk '{ print $2 }' "$out.old.err" 2> /dev/null)
    tnew=$(awk '{ print $2 }' "$out.new.err" 2> /dev/null)
    answer=$(sed -n '1s/^[a-z]* *[0-9.]* s  //p' "$out.new.err" 2> /dev/null)
    line=$(printf '%-26s %-5s old %8s s  new %8s s' "$name" "$op" "${told:--}" "${tnew:--}")
    # The progress lines of long loops ("count/total") come with the clock,
    # once per interval: they are left out of the messages compared.
    for b in old new; do
        grep -Ev '^[0-9]+(/[0-9]+)?$' "$out.$b.out" > "$out.$b.msg" || true
    done
    if [ "$rcNew" -ne 0 ]; then
        echo "STOPPED   $line  (new build: exit $rcNew, limit $limit s)"
    elif [ "$rcOld" -eq 124 ]; then
        # No reference: judge the answer alone. GXOK must be closed with
        # the reference volume (1e-6 of the larger input's volume), GXERR
        # must say why.
        verdict=$(awk -v ref="$ref" -v msgs="$(grep -c 'The result' "$out.new.out" || true)" '
            { status = $4; vol = $8; open = $11 }
            END {
                if (status == "GXERR") { print (msgs > 0) ? "refused, with its message" : "REFUSED WITHOUT MESSAGE"; exit }
                if (open != 0) { print "OPEN RESULT WITH GXOK"; exit }
                if (ref == "") { print "closed, no reference volume"; exit }
                split(ref, r, " ")
                d = vol - r[1]; if (d < 0) d = -d
                print (d <= 1e-6 * r[2]) ? "right: reference volume " r[1] : "WRONG VOLUME, reference " r[1]
            }' "$out.new.err")
        echo "NO-REF    $line  old stopped at $limit s; new: $answer; $verdict"
    elif [ "$rcOld" -ne 0 ]; then
        echo "OLD-FAILED $line  (old build: exit $rcOld)"
    elif cmp -s "$out.old.dump" "$out.new.dump" && cmp -s "$out.old.msg" "$out.new.msg"; then
        echo "same      $line  $answer"
        rm -f "$out".*
    else
        what=
        cmp -s "$out.old.dump" "$out.new.dump" || what="result"
        cmp -s "$out.old.msg" "$out.new.msg" || what="${what:+$what and }messages"
        echo "DIFFERENT $line  ($what differ: $out.*)"
    fi
    exit 0
fi

old=$1
new=$2
cases=${3:-}
limit=${LIMIT:-300}
jobs=${JOBS:-2}
work=$(mktemp -d)
if [ "${KEEP:-0}" = 1 ]; then
    echo "work directory: $work"
else
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/calls" "$work/gen"
list=$work/list
: > "$list"

# Writes a generated solid (cad_timing -o) and prints its path.
gen()
{
    _f=$work/gen/$1.off
    shift
    "$new" -o "$_f" "$@"
    echo "$_f"
}

# Lists the three calls of a pair: NAME A B [REF_AND REF_OR REF_MINUS SIZE]
pair()
{
    echo "$1 $2 $3 and ${4:-}" >> "$list"
    echo "$1 $2 $3 or ${5:-}" >> "$list"
    echo "$1 $2 $3 minus ${6:-}" >> "$list"
}

# The pairs of the cases directory first: they take longest.
models=
if [ -n "$cases" ]; then
    for dir in "$cases"/*/; do
        name=$(basename "$dir")
        [ -f "$dir/A.off" ] && [ -f "$dir/B.off" ] || continue
        # Reference volumes (and the larger input's, the scale of the
        # check) from ref.json when there is one.
        refs=$(sed -n 's/.*"volA":\([^,]*\),"volB":\([^,]*\),.*"AND":\([^,]*\),.*"OR":\([^,]*\),.*"MINUS":\([^,]*\),.*/\1 \2 \3 \4 \5/p' \
            "$dir/ref.json" 2> /dev/null || true)
        if [ -n "$refs" ]; then
            set -- $refs
            big=$(awk -v a="$1" -v b="$2" 'BEGIN { print (a > b) ? a : b }')
            pair "$name" "$dir/A.off" "$dir/B.off" "$3_$big" "$4_$big" "$5_$big"
        else
            pair "$name" "$dir/A.off" "$dir/B.off"
        fi
        # The small models (at most 200 faces), each once.
        for f in "$dir/A.off" "$dir/B.off"; do
            nf=$(sed -n '2p' "$f" | awk '{ print $2 }')
            [ "${nf:-1000}" -le 200 ] || continue
            sum=$(cksum < "$f" | awk '{ print $1 }')
            case " $models " in *" $sum:"*) continue ;; esac
            models="$models $sum:$f"
        done
    done
fi

# Simple solids: boxes of triangles, of squares and of grids of triangles,
# spheres, prisms.
box=$(gen box box 0 0 0 2 1.5 1)
qbox=$(gen qbox quadbox 0 0 0 2 1.5 1)
sph=$(gen sph sphere 0 0 0 1 24)
pr=$(gen prism prism 0 0 -0.5 1 1 40)
pr7=$(gen prism7 prism 0 0 -0.5 1 1 7)
grid=$(gen grid gridbox 0 0 0 2 1.5 1 6)
for m in box qbox sph pr pr7 grid; do
    eval "f=\$$m"
    models="$models solid-$m:$f"
done
# Solids against each other: overlapping, one inside the other, touching,
# sharing a face's plane.
pair box-box "$box" "$(gen box2 box 1 0.5 0.5 3 2 1.5)"
pair box-inbox "$box" "$(gen box3 box 0.5 0.25 0.25 1.5 1.25 0.75)"
pair box-touch "$box" "$(gen box4 quadbox 2 0 0 3 1.5 1)"
pair box-flush "$box" "$(gen box5 box 0.5 -0.5 0 1.5 1 1)"
pair qbox-box "$qbox" "$(gen box6 box 1 0.75 -1 3 3 0.5)"
pair sph-box "$sph" "$(gen box7 box 0 -2 -2 2 2 2)"
pair sph-sph "$sph" "$(gen sph2 sphere 0.7 0.1 0 1 24 turn 1 1 0 20)"
pair prism-box "$pr" "$(gen box8 box -0.3 -2 -1 0.4 2 1)"
pair prism-capbox "$pr" "$(gen box9 box -0.5 -0.5 0.5 0.5 0.5 1.5)"
pair prism-prism "$pr" "$(gen prism2 prism 0.3 0.2 -0.5 1 1 40 turn 0 0 1 4.5)"
pair prism7-sph "$pr7" "$(gen sph3 sphere 0.5 0 0 0.8 16)"

# Each model with copies of itself and solids about it.
n=0
for entry in $models; do
    n=$((n + 1))
    m=${entry#*:}
    tag=$(basename "$(dirname "$m")")-$(basename "$m" .off)
    case $entry in solid-*) tag=${entry%%:*} ;; esac
    i=0
    for t in "1 2 3 1" "-0.86 0.44 -0.25 3.7" "0 0 1 8.6" "1 0 0 0.5"; do
        i=$((i + 1))
        pair "$tag-turn$i" "$m" "$(gen "$n-turn$i" "$m" turn $t move 0.03 -0.02 0.01)"
    done
    pair "$tag-turn90z" "$m" "$(gen "$n-t90z" "$m" turn 0 0 1 90)"
    pair "$tag-turn90x" "$m" "$(gen "$n-t90x" "$m" turn 1 0 0 90)"
    for s in "0.37 0 0" "0 1.1 0" "0 0 0.5"; do
        i=$((i + 1))
        pair "$tag-shift$i" "$m" "$(gen "$n-shift$i" "$m" move $s)"
    done
    pair "$tag-slide0" "$m" "$(gen "$n-slide0" "$m" slide 0 0.5)"
    pair "$tag-slide3" "$m" "$(gen "$n-slide3" "$m" slide 3 -0.3)"
    pair "$tag-boxof" "$m" "$(gen "$n-boxof" boxof "$m")"
    nv=$(sed -n '2p' "$m" | awk '{ print $1 }')
    for axis in x y z; do
        for k in 0 $((nv / 2)); do
            for side in lower upper; do
                c=$(gen "$n-cut$axis$k$side" cut "$m" $axis $k $side)
                pair "$tag-cut$axis$k$side" "$m" "$c"
            done
        done
    done
    pair "$tag-cutB" "$(gen "$n-cutB" cut "$m" y 3 upper)" "$m"
    pair "$tag-sphere" "$m" "$(gen "$n-sphereof" sphereof "$m" 0.8 20)"
    pair "$tag-prism" "$m" "$(gen "$n-prismof" prismof "$m" 0.7 30)"
    # Scales and a place far from the origin.
    for s in "scale 0.001" "scale 1000" "move 10000 -20000 5000"; do
        i=$((i + 1))
        sa=$(gen "$n-s$i-a" "$m" $s)
        pair "$tag-at$i" "$sa" "$(gen "$n-s$i-b" "$m" turn 1 2 3 2.5 $s)"
    done
done

total=$(wc -l < "$list")
echo "booleans_compare: $total calls, limit $limit s each, $jobs side by side"
results=$work/results
tr '\n' '\0' < "$list" |
    xargs -0 -P "$jobs" -I{} sh -c 'me=$0 o=$1 n=$2 l=$3 w=$4; set -- $5
        exec "$me" --call "$o" "$n" "$l" "$w" "$1" "$2" "$3" "$4" "$(echo "${5:-}" | tr _ " ")"' \
        "$0" "$old" "$new" "$limit" "$work" {} | tee "$results"
same=$(grep -c '^same' "$results" || true)
diff=$(grep -c '^DIFFERENT' "$results" || true)
noref=$(grep -c '^NO-REF' "$results" || true)
bad=$(grep '^NO-REF' "$results" | grep -c 'WRONG\|OPEN\|WITHOUT' || true)
stopped=$(grep -c '^STOPPED\|^OLD-FAILED' "$results" || true)
echo "booleans_compare: $total calls: $same same, $diff different, $noref without reference" \
    "(old build stopped; $bad of them not sane), $stopped failed or stopped"
[ "$diff" -eq 0 ] && [ "$stopped" -eq 0 ] && [ "$bad" -eq 0 ]
