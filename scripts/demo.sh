#!/usr/bin/env bash
# Sets up and builds on a fresh machine, then runs the example model through zorva-host.
# Usage: scripts/demo.sh [zorva-host run options, e.g. --json or --rtw demo.rtw]
set -euo pipefail
cd "$(dirname "$0")/.."
# Build output goes to standard error, so standard output holds only the report
# (scripts/demo.sh --json | python3 -m json.tool).
scripts/setup.sh build >&2
exec build/bin/zorva-host run examples/demo.json "$@"
