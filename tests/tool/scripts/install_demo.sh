#!/bin/sh
# Installs the build into a temporary prefix and packs it with cpack (Linux: .tar.gz, Windows:
# .zip); from the installed folder and from the unpacked package, zorva-host finds its own modules
# and runs the demo, writing the build's own code-generation file.
# Usage: install_demo.sh BUILD_DIR SOURCE_DIR [EMULATOR...]
set -eu
build=$1 src=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/zorva-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
exe=zorva-host
[ -f "$build/bin/zorva-host.exe" ] && exe=zorva-host.exe

cmake --install "$build" --prefix "$work/prefix" >/dev/null
"$@" "$build/bin/$exe" run "$src/examples/demo.json" --rtw "$work/built.rtw" >/dev/null
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pack" >/dev/null)
pkg=
for p in "$work"/pack/zorva-*.tar.gz "$work"/pack/zorva-*.zip; do [ -f "$p" ] && pkg=$p; done
[ -n "$pkg" ] || { echo "cpack made no package"; exit 1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$pkg")

for root in "$work/prefix" "$work"/unpacked/zorva-*; do
  echo "from $root"
  for d in bin modules docs examples; do
    [ -d "$root/$d" ] || { echo "no $d/ in $root"; exit 1; }
  done
  cmp "$src/docs/model.schema.json" "$root/share/zorva/model.schema.json"
  # One module per block of the catalogue (describe lists each on a line of its own).
  blocks=$("$@" "$root/bin/$exe" describe | tr -d '\r' | grep -c .)
  count=$(ls "$root/modules" | grep -c '\.mex[aw]64$')
  [ "$count" -eq "$blocks" ] || { echo "$count modules in $root/modules, not $blocks"; exit 1; }
  "$@" "$root/bin/$exe" run "$root/examples/demo.json" --rtw "$work/installed.rtw" >/dev/null
  cmp "$work/built.rtw" "$work/installed.rtw"
  # The README is a user's: each zorva-host command it gives runs from the folder as written (the
  # developers' README, with its build scripts, stays out).
  cmp "$src/packaging/README.md" "$root/README.md"
  ! grep -q "scripts/" "$root/README.md" || { echo "the package's README names the build scripts"; exit 1; }
  ran=0
  while IFS= read -r line; do
    args=${line#bin/zorva-host }
    args=${args%%#*}
    # shellcheck disable=SC2086  # the README's words, split as a shell splits them
    (cd "$root" && "$@" "bin/$exe" $args >/dev/null) || { echo "from $root: $line failed"; exit 1; }
    ran=$((ran + 1))
  done <<EOF
$(sed -n '/^```sh$/,/^```$/p' "$root/README.md" | grep '^bin/zorva-host ')
EOF
  [ "$ran" -ge 5 ] || { echo "the package's README gives $ran commands"; exit 1; }
  # The modules it loads are the installed ones, beside it.
  "$@" "$root/bin/$exe" validate Watchdog_Indep --check module.loads --seed 1 >"$work/loads.txt"
  grep -q "loads from .*$(basename "$root").modules.Watchdog_Indep" "$work/loads.txt" ||
    { cat "$work/loads.txt"; exit 1; }
done
echo "installed and packed: the demo runs from both"
