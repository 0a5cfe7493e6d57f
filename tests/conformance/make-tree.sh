#!/usr/bin/env bash
# Makes the conformance platform tree in OUT: a copy of tests/conformance/platform with its stub
# MEX and MX libraries built into bin/glnxa64 (the folder FindMatlab searches on 64-bit Linux).
# Usage: tests/conformance/make-tree.sh OUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make-tree.sh OUT}
cc=${CC:-cc}

rm -rf "$out"
mkdir -p "$(dirname "$out")"
cp -R -p "$here/platform" "$out"
mkdir -p "$out/bin/glnxa64"
for lib in mx mex; do
  "$cc" -std=c11 -Wall -Wextra -Werror -fPIC -shared -I"$out/extern/include" \
    -o "$out/bin/glnxa64/lib$lib.so" "$here/stubs/$lib.c"
done
