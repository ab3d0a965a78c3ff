#!/bin/sh
# topology.sh -- times attaching a search table and building the edge list
# on closed triangle meshes of about 100k, 300k and 1M triangles, next to
# reading the same mesh from a binary STL file, and attaching a table to a
# fan whose centre vertex is used by every triangle (then one edge query per
# spoke, and deleting every triangle last-made first). Prints wall seconds of
# each step.
# Usage: bench/topology.sh [path/to/topology_bench]
#   (default build/bin/topology_bench, else build/release/bin/topology_bench;
#   build with -DCMAKE_BUILD_TYPE=Release for meaningful numbers)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/lib.sh"
find_bench_program topology_bench "${1:-}"

"$prog" 100000 300000 1000000
