# lib.sh -- helpers shared by the benchmark scripts (sourced, not run).

# Installs GNU time when missing: it gives the peak memory figure.
require_gnu_time()
{
    if [ ! -x /usr/bin/time ]; then
        apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y time
    fi
}

# Sets work to a fresh directory, removed when the script exits.
make_work_dir()
{
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# Runs the command under GNU time; sets secs (wall seconds) and rss_mb
# (peak resident memory in MB). The command's standard output goes to the
# file named by measure_out when that is set, else it is discarded.
measure()
{
    _report=$(mktemp)
    /usr/bin/time -v -o "$_report" "$@" > "${measure_out:-/dev/null}" 2>/dev/null
    secs=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$_report" |
        awk -F: '{ s = 0; for (k = 1; k <= NF; k++) s = s * 60 + $k; printf "%.2f", s }')
    rss_mb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$_report" | awk '{ printf "%.1f", $1 / 1024 }')
    rm -f "$_report"
}

# Sets prog to $2 when given, else to the bench helper named $1 in
# build/bin or build/release/bin (under the directory $here); exits with a
# hint to build it when it is not there.
find_bench_program()
{
    prog=${2:-}
    if [ -z "$prog" ]; then
        prog=$here/build/release/bin/$1
        [ -x "$prog" ] || prog=$here/build/bin/$1
    fi
    if [ ! -x "$prog" ]; then
        echo "$1 not found at $prog; build first (scripts/demo)" >&2
        exit 1
    fi
}
