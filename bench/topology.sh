#!/bin/sh
# topology.sh -- times attaching a search table and building the edge list
# on closed triangle meshes of 100k, 300k and 1M triangles, next to reading
# the same mesh from a binary STL file, and attaching a table to a fan whose
# centre vertex is used by every triangle (with one edge query per spoke).
# Usage: bench/topology.sh [build-dir]   (default build; the library must be
# built there: cmake --build build --target gxtools)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
lib=$build/libgxtools.a
if [ ! -f "$lib" ]; then
    echo "libgxtools.a not found in $build; build first (cmake -S . -B build && cmake --build build --target gxtools)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++17 -O2 -ffp-contract=off -I"$here/src" "$here/bench/topology_bench.cpp" "$lib" -o "$work/topology_bench"
"$work/topology_bench" 100000 300000 1000000
