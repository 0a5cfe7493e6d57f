#!/bin/sh
# The Windows build gives the Linux build's results: for every example model, the same exit
# status, the same code-generation file byte for byte, and the same reports (JSON and text); and
# for the demo in folders and under file names with Latin, Greek and CJK letters, the same
# code-generation file, page and text report.
# Usage: same_results.sh LINUX_ZORVA_HOST SOURCE_DIR WINDOWS_ZORVA_HOST [EMULATOR...]
# Exit 77 (skipped) when there is no Linux build to compare with.
set -u
linux=$1 src=$2 windows=$3
shift 3
[ -x "$linux" ] || { echo "no Linux build at $linux: nothing to compare with"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zorva-same.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
for model in "$src"/examples/*.json; do
  name=$(basename "$model" .json)
  "$linux" run "$model" --rtw "$work/l.rtw" >"$work/l.txt" 2>"$work/l.err"
  ls=$?
  "$@" "$windows" run "$model" --rtw "$work/w.rtw" >"$work/w.txt" 2>"$work/w.err"
  ws=$?
  "$linux" run "$model" --json >"$work/l.json" 2>/dev/null
  "$@" "$windows" run "$model" --json >"$work/w.json" 2>/dev/null
  [ $ls -eq $ws ] || { echo "$name: exit status $ls on Linux, $ws on Windows"; failed=1; }
  if { [ -f "$work/l.rtw" ] && [ ! -f "$work/w.rtw" ]; } || { [ ! -f "$work/l.rtw" ] && [ -f "$work/w.rtw" ]; }; then
    echo "$name: a code-generation file written on one platform only"
    failed=1
  fi
  for f in rtw txt json; do
    if [ -f "$work/l.$f" ] && ! cmp -s "$work/l.$f" "$work/w.$f"; then
      echo "$name: the .$f output differs"
      diff "$work/l.$f" "$work/w.$f" | head -10
      failed=1
    fi
  done
  [ $failed -eq 0 ] && echo "$name: same (exit $ls; code-generation file: $(cat "$work/w.rtw" 2>/dev/null | wc -c) bytes)"
  rm -f "$work"/l.* "$work"/w.*
done
# The arguments reach Wine as UTF-8 texts.
for name in "Zörva ü" "Ζόρβας" "ゾルバ 出力"; do
  mkdir "$work/$name"
  cp "$src/examples/demo.json" "$work/$name/$name.json"
  "$linux" run "$work/$name/$name.json" --rtw "$work/$name/l $name.rtw" --html "$work/$name/l $name.html" \
    >"$work/$name/l $name.txt" 2>&1
  ls=$?
  LC_ALL=C.UTF-8 "$@" "$windows" run "$work/$name/$name.json" --rtw "$work/$name/w $name.rtw" \
    --html "$work/$name/w $name.html" >"$work/$name/w $name.txt" 2>&1
  ws=$?
  same=1
  [ $ls -eq 0 ] && [ $ws -eq 0 ] || { echo "$name: exit status $ls on Linux, $ws on Windows"; same=0; }
  for f in rtw html txt; do
    if ! cmp -s "$work/$name/l $name.$f" "$work/$name/w $name.$f"; then
      echo "$name: the .$f output differs (or is missing)"
      head -3 "$work/$name/w $name.txt"
      same=0
    fi
  done
  if [ $same -eq 1 ]; then echo "$name: same"; else failed=1; fi
done
exit $failed
