#!/usr/bin/env bash
# Sets up and builds on a fresh machine, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
