#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true

# clang and its runtime (libFuzzer) and valgrind serve CI's fuzz and memcheck runs.
packages=(cmake ninja-build g++ nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-dev valgrind)
source scripts/packages.sh
install_missing "${packages[@]}"

cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel
