#!/usr/bin/env bash
# The data folder deleted while the program runs: the end of the session makes it again at
# the same place, with the trivia the program held, one of them typed after the start, and
# says so once; the next start runs on it.
source "$(dirname "$0")/e2e_lib.sh"
start_x
start_openbox
prepare_data
printf 'Water the plants\r\n' > "$E2E_TMP/work/dat/todo.lst"
cd "$E2E_TMP/work"
work=$(pwd -P)
"$KELVARO" 2>"$E2E_TMP/first.err" &
program=$!
E2E_PIDS+=($program)
wait_for 30 has_main_window || fail "the main window did not appear"
wait_for 20 has_essay || fail "the essay window did not appear"
typed="Take the long way round past the harbour and the old lighthouse"

# A trivia typed in, and shown on the desktop, so it is known to be there.
essay=$(essay_window)
eval "$(xdotool getwindowgeometry --shell "$essay")"
narrow=$WIDTH
wider() { eval "$(xdotool getwindowgeometry --shell "$essay")"; [ "$WIDTH" -gt $((narrow + 128)) ]; }
# On a slow machine the page may not have changed by the first click: tried a few times.
for _ in 1 2 3; do
  eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
  xdotool mousemove $((X + 63)) $((Y + 75)) click 1         # the Trivia page
  sleep 1
  xdotool mousemove $((X + 547)) $((Y + 533)) click 1       # New To Dos
  xdotool type --delay 5 "$typed"
  xdotool key Return
  xdotool mousemove $((X + 829)) $((Y + 563)) click 1       # Update to Desktop
  wait_for 5 wider && break
done
wider || fail "the typed trivia did not reach the essay"

cd /
rm -rf "$work"
kill -TERM "$program"
wait "$program" || fail "the program did not end cleanly: $(cat "$E2E_TMP/first.err")"
[ "$(grep -c "The data folder \"$work\" was deleted or moved" "$E2E_TMP/first.err")" -eq 1 ] ||
  fail "the loss was not said once, naming the folder: $(cat "$E2E_TMP/first.err")"
[ -d "$work/dat" ] || fail "the data folder was not made again"
todo=$(tr -d '\r' < "$work/dat/todo.lst")
[ "$todo" = "$(printf 'Water the plants\n%s' "$typed")" ] || fail "todo.lst holds: $todo"
for file in JOBS.xml PLACES.xml AnuDate.lst sched.db; do
  [ -f "$work/dat/$file" ] || fail "$file was not written again"
done
for file in done.lst alldone.lst; do
  [ -f "$work/dat/$file" ] && [ ! -s "$work/dat/$file" ] || fail "$file is not there, empty"
done

# The next start runs on the folder made again, and finds nothing to complain of.
cd "$work"
"$KELVARO" 2>"$E2E_TMP/next.err" &
next=$!
E2E_PIDS+=($next)
wait_for 30 has_main_window || fail "no start on the folder made again: $(cat "$E2E_TMP/next.err")"
sleep 3
xdotool search --onlyvisible --name '^Kelvaro$' >/dev/null && fail "the next start showed a box: $(cat "$E2E_TMP/next.err")"
kill -TERM "$next"
wait "$next" || fail "the next start did not end cleanly"
echo "lost data folder end-to-end: passed"
