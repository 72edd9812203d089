#!/usr/bin/env bash
# Starts the built program in a fresh data folder: its window appears, a second start ends
# at once, SIGTERM ends it after saving the settings, and a dead instance's lock is taken over.
source "$(dirname "$0")/e2e_lib.sh"
start_x
prepare_data
cd "$E2E_TMP/work"

"$KELVARO" &
first=$!
E2E_PIDS+=($first)
wait_for 30 has_main_window || fail "the main window did not appear"

# A second start shows nothing and leaves the first running.
start=$SECONDS
timeout 20 "$KELVARO" || fail "the second start did not end by itself (status $?)"
[ $((SECONDS - start)) -lt 15 ] || fail "the second start took too long to give up"
kill -0 "$first" || fail "the first instance died"
[ "$(xdotool search --name '^Kelvaro 2\.0$' | wc -l)" -eq 1 ] || fail "a second window appeared"

# The first start opened the help page once.
grep -q 'TovinHelp.html$' "$XDG_RUNTIME_DIR/opened" || fail "the help page was not opened"

kill -TERM "$first"
status=0
wait "$first" || status=$?
[ $status -eq 0 ] || fail "SIGTERM ended the program with status $status"
conf="$XDG_CONFIG_HOME/Ostrafen/Kelvaro.conf"
[ -f "$conf" ] || fail "no settings were written"
for expected in 'FirstTime=0' 'ShowToDesk=1' 'ShowWallPaper=1' 'TasksUsePlace=0' \
                'Seperator%20Color=clLime'; do
  grep -q "^$expected\$" "$conf" || fail "settings lack $expected: $(cat "$conf")"
done

# A lock left by an instance that was killed does not keep the program from starting.
"$KELVARO" &
second=$!
E2E_PIDS+=($second)
wait_for 30 has_main_window || fail "the window did not appear the second time"
kill -KILL "$second"
wait "$second" 2>/dev/null || true
wait_for 10 bash -c '! xdotool search --name "^Kelvaro 2\.0$"' || true
"$KELVARO" &
third=$!
E2E_PIDS+=($third)
wait_for 30 has_main_window || fail "a stale lock kept the program from starting"
kill -TERM "$third"
wait "$third" || fail "the third instance did not end cleanly"
echo "shell end-to-end: passed"
