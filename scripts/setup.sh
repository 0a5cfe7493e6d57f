#!/usr/bin/env bash
# Installs the Debian packages the whole build needs (only those missing), then configures and
# builds everything: zorva-host, the runtime, the modules, the tests and the benchmarks.
# Usage: scripts/setup.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true

source scripts/packages.sh
install_missing "${test_packages[@]}"

# The tests and benchmarks are asked for by name: a folder the demo configured without them gets them.
cmake -S . -B "$build" -G Ninja -DZORVA_BUILD_TESTS=ON -DZORVA_BUILD_BENCH=ON "$@" >/dev/null
cmake --build "$build" --parallel
