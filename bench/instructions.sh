#!/usr/bin/env bash
# Instructions per block life beside its baseline, counted with callgrind: steadier than wall
# clock on a shared machine. Each benchmark's work is one out-of-line call per iteration
# (oneLife, oneBaseline); the count of that call's instructions over its number of calls is what
# one iteration costs.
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

# Instructions per call of the function named $2 in the callgrind profile $1.
per_call() {
  callgrind_annotate --tree=caller "$1" 2>/dev/null >"$1.txt"
  local total calls
  total=$(grep "PROGRAM TOTALS" "$1.txt" | awk '{gsub(",", "", $1); print $1}')
  calls=$(grep -B1 -E "\*  .*$2\(" "$1.txt" | grep "<" | grep -oE '\([0-9,]+x\)' | tr -d '(x),' | head -1)
  echo $((total / calls))
}

printf "%-18s %12s %12s %7s\n" block "life (instr)" "bare (instr)" ratio
for kind in "${kinds[@]}"; do
  for which in Life Baseline; do
    lower=$(echo "$which" | tr 'A-Z' 'a-z')
    valgrind --tool=callgrind --callgrind-out-file="$work/$which" --toggle-collect="*one${which}*" \
      "$bench" --benchmark_filter="^$lower/$kind\$" --benchmark_min_time=0.01 >/dev/null 2>&1
  done
  life=$(per_call "$work/Life" oneLife)
  bare=$(per_call "$work/Baseline" oneBaseline)
  printf "%-18s %12d %12d %7.2f\n" "$kind" "$life" "$bare" "$(awk -v a="$life" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')"
done
