#!/usr/bin/env bash
# The HTML report in a real browser: installs Debian's chromium and the test's driver when missing
# (scripts/browser-setup.sh), builds, then opens the demo's report headless and checks the page.
# Usage: scripts/browser-test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/browser-setup.sh
[ -x "$build/bin/zorva-host" ] || scripts/setup.sh "$build"
ZORVA_HOST="$PWD/$build/bin/zorva-host" node --test tests/browser/report.test.mjs
