#!/usr/bin/env bash
# Installs what the browser test and the report screenshot need, only what is missing: Debian's
# chromium (driven headless), Node.js with npm, and the pinned playwright-core package (the driver
# only: it downloads no browser). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=()
[ -x /usr/bin/chromium ] || packages+=(chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
source scripts/packages.sh
[ ${#packages[@]} -eq 0 ] || install_missing "${packages[@]}"

# The driver, at the version package-lock.json pins, beside the test.
if [ ! -f tests/browser/node_modules/playwright-core/package.json ] ||
   [ tests/browser/package-lock.json -nt tests/browser/node_modules/.package-lock.json ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix tests/browser --no-audit --no-fund --loglevel=error
fi
