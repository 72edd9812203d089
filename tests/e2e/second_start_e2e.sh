#!/usr/bin/env bash
# Under openbox: the fixed-size main window offers no maximising, and when it has been
# closed to the background a second start brings it back to the front and ends by itself.
source "$(dirname "$0")/e2e_lib.sh"
start_x
start_openbox
prepare_data
cd "$E2E_TMP/work"

"$KELVARO" &
first=$!
E2E_PIDS+=($first)
wait_for 30 has_main_window || fail "the main window did not appear"
form=$(main_window)
visible_form() { xdotool search --onlyvisible --name '^Kelvaro 2\.0$' | grep -q .; }
wait_for 10 visible_form || fail "the main window is not shown"

# The window manager is told the window cannot be maximised, so it draws no such button.
wait_for 10 bash -c "xprop -id $form _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_CLOSE" \
  || fail "openbox did not manage the main window"
actions=$(xprop -id "$form" _NET_WM_ALLOWED_ACTIONS)
grep -q 'MAXIMIZE' <<<"$actions" && fail "the fixed-size window can be maximised: $actions"

# The close box only hides the window (openbox's Alt+F4 closes like the box).
xdotool windowactivate --sync "$form" 2>/dev/null || xdotool windowfocus --sync "$form"
xdotool key --clearmodifiers alt+F4
wait_for 10 bash -c '! xdotool search --onlyvisible --name "^Kelvaro 2\.0$" | grep -q .' \
  || fail "closing did not hide the window"
kill -0 "$first" || fail "closing ended the program"

# A second start brings the hidden window back and ends; it opens no window of its own.
timeout 20 "$KELVARO" || fail "the second start did not end by itself (status $?)"
wait_for 10 visible_form || fail "the second start did not bring the window back"
[ "$(xdotool search --name '^Kelvaro 2\.0$' | wc -l)" -eq 1 ] || fail "a second window appeared"
kill -0 "$first" || fail "the first instance died"

# After an instance was killed, its successor is reachable the same way.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
wait_for 10 bash -c '! xdotool search --name "^Kelvaro 2\.0$" | grep -q .' || true
"$KELVARO" &
third=$!
E2E_PIDS+=($third)
# A start as soon as it holds the lock, while it is still starting (it listens only once its
# window is up), waits for its answer instead of ending unanswered.
for _ in $(seq 1000); do
  [ "$(head -n 1 "$XDG_RUNTIME_DIR/kelvaro.lock" 2>/dev/null)" = "$third" ] && break
  sleep 0.01
done
timeout 20 "$KELVARO" 2>"$E2E_TMP/early.err" || fail "a start during the start-up did not end by itself"
grep -q "did not answer" "$E2E_TMP/early.err" &&
  fail "a start during the start-up was not answered: $(cat "$E2E_TMP/early.err")"
wait_for 30 visible_form || fail "the program did not start after a kill"
form=$(main_window)
xdotool windowactivate --sync "$form" 2>/dev/null || xdotool windowfocus --sync "$form"
xdotool key --clearmodifiers alt+F4
wait_for 10 bash -c '! xdotool search --onlyvisible --name "^Kelvaro 2\.0$" | grep -q .' \
  || fail "closing did not hide the window after the restart"
timeout 20 "$KELVARO" || fail "the start after the restart did not end by itself"
wait_for 10 visible_form || fail "a socket left by the killed instance kept the window hidden"

kill -TERM "$third"
wait "$third" || fail "the program did not end cleanly"
echo "second start end-to-end: passed"
