#!/usr/bin/env bash
# Instructions per block life beside its baseline, counted with callgrind: steadier than wall
# clock on a shared machine. Each benchmark's work is one out-of-line call per iteration
# (oneLife, oneBaseline), collected alone. Each side runs a fixed number of iterations twice, at
# two counts, and one iteration costs the difference of the two totals over the difference of the
# counts: what only the first call pays (symbols bound, tables built, the heap grown) drops out,
# and the figure does not depend on how fast the machine was.
#
#   bench/instructions.sh [BUILD_DIR] [KIND...]     default: build, every block kind
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
bench="$build/bin/bench_blocks"
cmake --build "$build" --target bench_blocks >/dev/null  # the default build leaves benchmarks out
kinds=("$@")
if [ ${#kinds[@]} -eq 0 ]; then
  mapfile -t kinds < <("$bench" --benchmark_list_tests | sed -n 's|^life/||p')
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions callgrind collected in the profile $1.
collected() {
  callgrind_annotate "$1" 2>/dev/null | grep "PROGRAM TOTALS" | awk '{gsub(",", "", $1); print $1}'
}

# Instructions of one iteration of benchmark $1 (life or baseline) for kind $2, whose work is the
# function named $3.
per_iteration() {
  local counts=(20 120) totals=()
  for n in "${counts[@]}"; do
    ZORVA_BENCH_ITERATIONS=$n valgrind --tool=callgrind --callgrind-out-file="$work/$1.$n" \
      --toggle-collect="*$3*" "$bench" --benchmark_filter="^$1/$2/iterations:$n\$" >/dev/null 2>&1
    totals+=("$(collected "$work/$1.$n")")
  done
  echo $(((totals[1] - totals[0]) / (counts[1] - counts[0])))
}

printf "%-18s %12s %12s %7s\n" block "life (instr)" "bare (instr)" ratio
for kind in "${kinds[@]}"; do
  life=$(per_iteration life "$kind" oneLife)
  bare=$(per_iteration baseline "$kind" oneBaseline)
  printf "%-18s %12d %12d %7.2f\n" "$kind" "$life" "$bare" "$(awk -v a="$life" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')"
done
