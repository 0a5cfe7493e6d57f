#!/usr/bin/env bash
# Sets up and builds on a fresh machine, then runs the example model through zorva-host.
# Usage: scripts/demo.sh [zorva-host run options, e.g. --json or --rtw demo.rtw]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/bin/zorva-host run examples/demo.json "$@"
