#!/usr/bin/env bash
# The Windows deliverables, cross-built on Linux with MinGW-w64 and tested under Wine: installs the
# two Debian packages when missing, builds into build-windows/ (the `windows` CMake preset), then
# runs the whole test suite there under Wine, including the comparison with the Linux build's
# results (built into build/ first when it is not there).
# Usage: scripts/windows.sh [--no-test]   (--no-test: build only)
set -euo pipefail
cd "$(dirname "$0")/.."
test=1
case "${1:-}" in
  --no-test) test=0 ;;
  "") ;;
  *) echo "usage: scripts/windows.sh [--no-test]" >&2; exit 2 ;;
esac

packages=(g++-mingw-w64-x86-64-posix wine64 cmake ninja-build nlohmann-json3-dev libcli11-dev googletest)
source scripts/packages.sh
install_missing "${packages[@]}"

jobs=${ZORVA_JOBS:-$(nproc)}
export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all
linux_build=""
if [ $test -eq 1 ]; then
  # The Linux build whose results the Windows build must give.
  [ -x build/bin/zorva-host ] || scripts/setup.sh build
  cmake --build build --parallel "$jobs" --target zorva-host zorva_modules
  linux_build="$PWD/build"
fi
cmake --preset windows -DZORVA_LINUX_BUILD="$linux_build" >/dev/null
cmake --build --preset windows --parallel "$jobs"
[ $test -eq 1 ] || exit 0

# One Wine server for the whole run, kept warm (a fresh one per program costs seconds).
mkdir -p "$WINEPREFIX"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
"$wineserver" -p 2>/dev/null || true  # already running for this prefix: keep that one
/usr/lib/wine/wine64 cmd /c exit 0 >/dev/null 2>&1 || true  # creates the prefix once, before the tests
status=0
if ! ctest --preset windows --parallel "$jobs"; then
  # Wine now and then fails to start a program at all (the test ends at once with no output, or its
  # command "can't be recognized"), more often on a busy machine, so the tests that failed run again,
  # alone, at most twice; a test that fails three times fails the run.
  status=1
  for round in 1 2; do
    echo "=== the tests that failed, again (round $round of 2)"
    if ctest --preset windows --rerun-failed --output-on-failure; then
      status=0
      break
    fi
  done
fi
"$wineserver" -k 2>/dev/null || true
exit $status
