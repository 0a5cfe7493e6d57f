#!/usr/bin/env bash
# zorva-host's outputs read by the programs that consume them: the model schema by an editor's JSON
# language service (npm vscode-json-languageservice) and by Debian's python3-jsonschema, SARIF logs
# by the SARIF Multitool's validator (npm @microsoft/sarif-multitool), JUnit XML by Debian's
# python3-junitparser, and the commands of docs/ci.md. Installs what is missing: Node.js and npm,
# the two Python packages, and the npm packages at the versions tests/formats/package-lock.json
# pins, into BUILD_DIR/formats-node (out of the source tree). Builds first when needed.
# Usage: scripts/formats-test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

packages=(python3-jsonschema python3-junitparser)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
source scripts/packages.sh
install_missing "${packages[@]}"

[ -x "$build/bin/zorva-host" ] && [ -x "$build/bin/test_lint" ] || scripts/setup.sh "$build"
node_dir="$PWD/$build/formats-node"
mkdir -p "$node_dir"
for f in package.json package-lock.json; do
  cmp -s "tests/formats/$f" "$node_dir/$f" || cp "tests/formats/$f" "$node_dir/$f"
done
if [ ! -f "$node_dir/node_modules/.package-lock.json" ] ||
   [ "$node_dir/package-lock.json" -nt "$node_dir/node_modules/.package-lock.json" ]; then
  npm ci --prefix "$node_dir" --no-audit --no-fund --loglevel=error
fi

ZORVA_HOST="$PWD/$build/bin/zorva-host" ZORVA_BUILD="$PWD/$build" ZORVA_NODE_MODULES="$node_dir/node_modules" \
ZORVA_PYTHON=/usr/bin/python3 node --test tests/formats/*.test.mjs
