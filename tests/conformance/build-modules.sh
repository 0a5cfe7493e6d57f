#!/usr/bin/env bash
# The platform build against the conformance tree: makes the tree in WORK_DIR/root, configures the
# platform preset against it with the real FindMatlab, builds every module, and checks that each
# exports what a MEX file exports (mexFunction and mexfilerequiredapiversion; mexFunction alone for
# a module built against the older interface) and uses no symbol that nothing provides.
# Usage: tests/conformance/build-modules.sh SOURCE_DIR WORK_DIR [JOBS]
set -euo pipefail
export LC_ALL=C
source_dir=$(cd "${1:?usage: build-modules.sh SOURCE_DIR WORK_DIR [JOBS]}" && pwd)
work=${2:?usage: build-modules.sh SOURCE_DIR WORK_DIR [JOBS]}
jobs=${3:-$(nproc)}
cmake=${CMAKE:-cmake}
mkdir -p "$work"
work=$(cd "$work" && pwd)

"$source_dir/tests/conformance/make-tree.sh" "$work/root"
# The build folder is kept between runs: the tree keeps its files' times, so a run rebuilds what changed.
(cd "$source_dir" && "$cmake" --preset platform -B "$work/build" -DMatlab_ROOT_DIR="$work/root") > "$work/configure.log" 2>&1 \
  || { cat "$work/configure.log"; echo "FAIL: the platform preset does not configure against the conformance tree"; exit 1; }
status=0
"$cmake" --build "$work/build" --parallel "$jobs" -- -k 0 > "$work/build.log" 2>&1 || status=$?

# One line per module: built and exporting the right entry points, or what went wrong.
cat > "$work/older.cmake" <<CMAKE
include($source_dir/cmake/PlatformSources.cmake)
message("\${ZORVA_MODULES_WITHOUT_API_VERSION}")
CMAKE
older=$("$cmake" -P "$work/older.cmake" 2>&1)
failed=0
built=0
for source in "$source_dir"/modules/*.cpp; do
  name=$(basename "$source" .cpp)
  module="$work/build/modules/$name.mexa64"
  # (A module that failed keeps its previous file: the log decides.)
  if [[ ! -f "$module" ]] || grep -Eq "^FAILED: (CMakeFiles/$name\.dir/|modules/$name\.mexa64)" "$work/build.log"; then
    units=$(grep -E "^FAILED: CMakeFiles/$name\.dir/" "$work/build.log" | sed -E "s|^FAILED: CMakeFiles/$name\.dir/||; s|\.o *$||" | tr '\n' ' ')
    echo "FAIL: $name does not build for the platform (failing: ${units:-the link})"
    failed=$((failed + 1))
    continue
  fi
  expected="mexFunction mexfilerequiredapiversion "
  [[ ";$older;" == *";$name;"* ]] && expected="mexFunction "
  actual=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBRW]$/ {print $3}' | sort | tr '\n' ' ')
  # Every symbol it uses is provided: by the platform's libraries, the C and C++ runtimes, or itself.
  undefined=$(ldd -r "$module" 2>&1 | sed -n 's/^undefined symbol: \([^ \t]*\).*/\1/p' | tr '\n' ' ')
  if [[ "$actual" != "$expected" ]]; then
    echo "FAIL: $name.mexa64 exports '$actual', expected '$expected'"
    failed=$((failed + 1))
  elif [[ -n "$undefined" ]]; then
    echo "FAIL: $name.mexa64 uses symbols nothing provides: $undefined"
    failed=$((failed + 1))
  else
    built=$((built + 1))
  fi
done
if ((failed)); then
  echo
  echo "First errors (the whole log: $work/build.log):"
  grep -E "error:" "$work/build.log" | sort | uniq -c | sort -rn | head -25
  echo "$built modules built for the platform; $failed did not"
  exit 1
fi
[[ $status -eq 0 ]] || { tail -20 "$work/build.log"; echo "FAIL: the platform build failed"; exit 1; }
echo "platform build against the conformance tree: all $built modules built, each exporting only its entry points, none using a symbol nothing provides"
