#!/usr/bin/env bash
# Regenerates docs/report.png, the picture of the demo's HTML report in the README: the report of
# examples/demo.json rendered by headless chromium, the filter set to the blocks with a function-call output.
# Usage: scripts/report-png.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/browser-setup.sh
[ -x "$build/bin/zorva-host" ] || scripts/setup.sh "$build"
page="$build/demo-report.html"
"$build/bin/zorva-host" run examples/demo.json --html "$page" >/dev/null
node tests/browser/screenshot.mjs "$page" docs/report.png fcn_call
echo "wrote docs/report.png"
