#!/usr/bin/env bash
# Builds what the demo needs on a fresh machine (zorva-host, the host runtime and the block
# modules; nothing of the tests or benchmarks, which scripts/test.sh adds), then runs the example
# model through zorva-host.
# Usage: scripts/demo.sh [zorva-host run options, e.g. --json or --rtw demo.rtw]
set -euo pipefail
cd "$(dirname "$0")/.."
# What it is doing and the build's own output go to standard error, so standard output holds only
# the report (scripts/demo.sh --json | python3 -m json.tool).
say() { echo "demo: $*" >&2; }

source scripts/packages.sh
say "checking the packages the build needs: ${demo_packages[*]}"
install_missing "${demo_packages[@]}"

if [ -f build/CMakeCache.txt ]; then
  say "build/ is configured already: building zorva-host, the runtime and the modules in it"
else
  say "configuring build/ with the host, the runtime and the modules only (scripts/test.sh adds the tests)"
  cmake -S . -B build -G Ninja -DZORVA_BUILD_TESTS=OFF -DZORVA_BUILD_BENCH=OFF >/dev/null
  say "building zorva-host, the runtime and the modules"
fi
cmake --build build --parallel --target zorva-host zorva_modules >&2
say "running: build/bin/zorva-host run examples/demo.json${*:+ $*}"
exec build/bin/zorva-host run examples/demo.json "$@"
