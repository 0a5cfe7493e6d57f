#!/usr/bin/env bash
# Short bounded libFuzzer runs of the model-file reader and the code-generation file reader, from
# the seed corpus in fuzz/corpus/ (new inputs go to the build folder, not into the repository).
# Usage: scripts/fuzz.sh [SECONDS_PER_READER] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${2:-build-fuzz}

# clang and its runtime (libFuzzer) besides what the host's build needs.
source scripts/packages.sh
install_missing "${demo_packages[@]}" clang libclang-rt-dev

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DZORVA_FUZZ=ON -DZORVA_BUILD_TESTS=OFF \
  -DZORVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_model_reader fuzz_codegen_reader

for reader in model_reader codegen_reader; do
  work="$build/fuzz-work/$reader"
  artifacts="$build/fuzz-artifacts/$reader"
  mkdir -p "$work" "$artifacts"
  echo "fuzzing the ${reader/_/ } for ${seconds} s"
  "$build/bin/fuzz_$reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict="fuzz/$reader.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$work" "fuzz/corpus/$reader"
done
