#!/usr/bin/env bash
# Builds the STL reader's fuzz target through CMake (option GX_BUILD_FUZZ:
# clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# it for the number of seconds given as the first argument (60 by default).
# Seeds are written by the project's own seed maker; inputs that reach new
# code are kept in build/fuzz/corpus, and an input that crashes, hangs or
# trips a sanitizer is saved under build/fuzz/artifacts/ and makes the script
# fail. Then the reader runs once over the seeds and the corpus under
# valgrind, built without the sanitizers, to catch reads of uninitialised
# memory, which they cannot see; any error it reports makes the script fail
# too (its log: build/fuzz/valgrind.log). Installs clang, its runtime
# libraries, cmake and valgrind when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: fuzz/run.sh [seconds]" >&2; exit 2 ;;
esac

missing=()
command -v clang++ >/dev/null 2>&1 || missing+=(clang)
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)
command -v valgrind >/dev/null 2>&1 || missing+=(valgrind)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

out=build/fuzz
# The fuzz targets alone: no tests, programs or benchmark helpers.
cmake -S . -B "$out/build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGX_BUILD_FUZZ=ON -DGX_BUILD_TESTS=OFF -DGX_BUILD_PROGRAMS=OFF -DGX_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/build" -j2 --target fuzz_loadstl make_seeds fuzz_loadstl_replay
bin=$out/build/bin

rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/corpus" "$out/artifacts"
"$bin/make_seeds" "$out/seeds"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "== fuzzing LoadStl for ${seconds}s =="
"$bin/fuzz_loadstl" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
  "$out/corpus" "$out/seeds"

# One pass over every input; the log gives each file's name before any error
# it causes.
echo "== LoadStl under valgrind over the seeds and the corpus =="
log=$out/valgrind.log
if ! valgrind -q --tool=memcheck --undef-value-errors=yes --track-origins=yes --error-exitcode=99 \
  "$bin/fuzz_loadstl_replay" "$out/seeds" "$out/corpus" 2>"$log"; then
  awk '/^Running: / { input = $0; next } input != "" { print input; input = "" } { print }' "$log" >&2
  echo "valgrind found errors in LoadStl (full log: $log)" >&2
  exit 1
fi
