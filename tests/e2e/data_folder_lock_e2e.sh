#!/usr/bin/env bash
# Two starts on one data folder from different runtime folders (two logins, `sudo -u`, a
# container): the second says which folder is in use and by whom, and ends without touching
# it; once the first has gone, even by a kill, the other login starts.
source "$(dirname "$0")/e2e_lib.sh"
start_x
start_openbox
prepare_data
cd "$E2E_TMP/work"
folder="$(pwd -P)/dat"

"$KELVARO" 2>"$E2E_TMP/first.err" &
first=$!
E2E_PIDS+=($first)
wait_for 30 has_main_window || fail "the main window did not appear"
# The appointments are the last file the start writes; a moment more for the rest of it.
wait_for 30 test -s dat/sched.db || fail "the first start made no appointments file"
sleep 1
contents() { find dat -type f ! -name kelvaro.lock -exec md5sum {} + | sort; }
before=$(contents)

other_run="$E2E_TMP/run-other"
mkdir -m 700 "$other_run"
XDG_RUNTIME_DIR="$other_run" "$KELVARO" 2>"$E2E_TMP/second.err" &
second=$!
E2E_PIDS+=($second)
refusal() { xdotool search --onlyvisible --pid "$second" --name '^Kelvaro$' | grep -q .; }
wait_for 30 refusal || fail "the second start showed no box: $(cat "$E2E_TMP/second.err")"
grep -qF "\"$folder\" is in use by another Kelvaro (process $first of " "$E2E_TMP/second.err" ||
  fail "the refusal does not name the folder and its holder: $(cat "$E2E_TMP/second.err")"
[ "$(xdotool search --name '^Kelvaro 2\.0$' | wc -l)" -eq 1 ] || fail "a second main window appeared"
box=$(xdotool search --onlyvisible --pid "$second" --name '^Kelvaro$' | head -n 1)
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
wait_for 20 bash -c "! kill -0 $second 2>/dev/null" || fail "the refused start did not end"
[ "$(contents)" = "$before" ] || fail "the refused start changed the data folder"
[ -e "$other_run/kelvaro.socket" ] && fail "the refused start listens for show requests"
kill -0 "$first" || fail "the first instance died"

# The kernel gives the lock up with its holder, whatever the end.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
XDG_RUNTIME_DIR="$other_run" "$KELVARO" 2>"$E2E_TMP/third.err" &
third=$!
E2E_PIDS+=($third)
wait_for 30 has_main_window || fail "no start after the holder was killed: $(cat "$E2E_TMP/third.err")"
kill -TERM "$third"
wait "$third" || fail "the program did not end cleanly"
echo "data folder lock end-to-end: passed"
