#!/bin/sh
# Sends a signal to zorva-host run while it writes the HTML page (a temporary file beside it), or
# (SIGNAL "rename") renames the page's folder meanwhile: the run then fails to put the page in
# place, with exit status 2, and leaves the renamed folder as it was.
# Usage: signal_while_writing.sh HOST MODEL DIR SIGNAL ISOLATE IGNORED
#   ISOLATE yes: the run is run --isolate (the page is written by its child).
#   IGNORED no:  the signal ends the run: the page keeps its previous content.
#   IGNORED yes: the caller ignores the signal (the run starts with it ignored): the run ends by
#                itself and writes the page.
# Exit 0 when so, and no temporary file stays beside the page; 1 when one was left; 2 when the
# page is not as it should be; 3 when the page's writing was never seen; 4 when the run did not
# end; 5 when it ended otherwise than it should.
host=$1 model=$2 dir=$3 sig=$4 isolate=$5 ignored=$6
page="$dir/out.html"
printf previous > "$page"
flag=
[ "$isolate" = yes ] && flag=--isolate
# A command started with & has SIGINT and SIGQUIT ignored: env sets the disposition wanted.
if [ "$sig" = rename ]; then handling=--default-signal=INT
elif [ "$ignored" = yes ]; then handling=--ignore-signal=$sig
else handling=--default-signal=$sig; fi
env "$handling" "$host" run "$model" $flag --html "$page" >/dev/null 2>&1 &
run=$!
i=0
while ! ls "$dir"/.out.html.* >/dev/null 2>&1; do
  kill -0 $run 2>/dev/null || exit 3
  [ $i -lt 20000 ] || { kill -KILL $run; exit 3; }
  i=$((i + 1))
done
if [ "$sig" = rename ]; then
  rm -rf "$dir.renamed"
  mv "$dir" "$dir.renamed"
  wait $run
  status=$?
  sleep 0.2
  moved="$dir.renamed"
  mv "$moved" "$dir"
  ls "$dir"/.out.html.* >/dev/null 2>&1 && exit 1
  [ "$(cat "$page")" = previous ] || exit 2
  [ $status -eq 2 ] || exit 5
  exit 0
fi
kill -"$sig" $run
i=0
while kill -0 $run 2>/dev/null && [ "$(cut -d' ' -f3 /proc/$run/stat 2>/dev/null)" != Z ]; do
  [ $i -lt 400 ] || { kill -KILL $run; exit 4; }
  [ "$ignored" = yes ] && kill -"$sig" $run 2>/dev/null
  sleep 0.05
  i=$((i + 1))
done
wait $run
status=$?
sleep 0.2  # a child ends after its parent
ls "$dir"/.out.html.* >/dev/null 2>&1 && exit 1
if [ "$ignored" = yes ]; then
  [ "$(head -c 8 "$page")" != previous ] || exit 2
  [ $status -lt 128 ] || exit 5
else
  [ "$(cat "$page")" = previous ] || exit 2
  [ $status -gt 128 ] || exit 5
fi
exit 0
