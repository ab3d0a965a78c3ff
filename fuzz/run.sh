#!/usr/bin/env bash
# Builds the STL reader's fuzz target (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for the number of seconds given as
# the first argument (60 by default). Seeds are written by the project's own
# seed maker; inputs that reach new code are kept in build/fuzz/corpus, and
# an input that crashes, hangs or trips a sanitizer is saved under
# build/fuzz/artifacts/ and makes the script fail.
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
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

out=build/fuzz
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# The library, instrumented for coverage; tests and programs are not needed.
cmake -S . -B "$out/lib" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGX_SANITIZE=ON -DGX_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$out/lib" -j2 --target gxtools

cxx=(clang++ -std=c++17 -g -O1 -ffp-contract=off -Wall -Wextra $sanitize -Isrc)
"${cxx[@]}" -fsanitize=fuzzer fuzz/fuzz_loadstl.cpp "$out/lib/libgxtools.a" -o "$out/fuzz_loadstl"
"${cxx[@]}" -fsanitize=fuzzer-no-link fuzz/make_seeds.cpp "$out/lib/libgxtools.a" -o "$out/make_seeds"

rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/corpus" "$out/artifacts"
"$out/make_seeds" "$out/seeds"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "== fuzzing LoadStl for ${seconds}s =="
"$out/fuzz_loadstl" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
  "$out/corpus" "$out/seeds"
