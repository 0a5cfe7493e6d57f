#!/bin/sh
# Ends zorva-host validate by a signal (TERM, HUP) while a check's child hangs; the child must end
# with it. Usage: validate_term.sh HOST MODULE_DIR SIGNAL. Exit 0 when both ended, 1 when the child
# outlived validate, 3 when no child appeared, 4 when validate did not end.
host=$1 dir=$2 sig=$3
"$host" validate --modules "$dir" Fixture_Unruly --check params.count-over --timeout 120 >/dev/null 2>&1 &
parent=$!
child=
i=0
while [ -z "$child" ] && [ $i -lt 200 ]; do
  for stat in /proc/[0-9]*/stat; do
    set -- $(cat "$stat" 2>/dev/null)
    [ "$4" = "$parent" ] && child=$1
  done
  [ -n "$child" ] || sleep 0.05
  i=$((i + 1))
done
[ -n "$child" ] || { kill -KILL $parent; exit 3; }
sleep 0.3  # the child is in its hanging check now
kill -"$sig" $parent
i=0
while kill -0 $parent 2>/dev/null && [ "$(cut -d' ' -f3 /proc/$parent/stat 2>/dev/null)" != Z ]; do
  [ $i -lt 100 ] || { kill -KILL $parent $child; exit 4; }
  sleep 0.05
  i=$((i + 1))
done
wait $parent
i=0
while [ $i -lt 100 ]; do
  set -- $(cat /proc/$child/stat 2>/dev/null)
  [ -z "$1" ] || [ "$3" = "Z" ] && exit 0
  sleep 0.05
  i=$((i + 1))
done
kill -KILL $child
exit 1
