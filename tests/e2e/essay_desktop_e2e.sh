#!/usr/bin/env bash
# The essay over a file manager's desktop window: it is stacked just above that window at
# start-up and comes back above it whenever the desktop window is raised over it, as some
# file managers' desktops are when they are clicked. A stand-in program ($3) plays the file
# manager's desktop.
source "$(dirname "$0")/e2e_lib.sh"
STAND_IN=$3
command -v openbox >/dev/null || { echo "essay over a desktop window: skipped, no openbox"; exit 77; }
start_x
start_openbox

"$STAND_IN" > "$E2E_TMP/desktop.id" &
E2E_PIDS+=($!)
wait_for 20 test -s "$E2E_TMP/desktop.id" || fail "the stand-in desktop did not start"
desktop=$(printf '0x%x' "$(cat "$E2E_TMP/desktop.id")")

# Client windows from bottom to top, as openbox publishes them.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g'; }
# position <window>: its place in the stacking from the bottom, empty when not managed.
position() {
  local i=0 w
  for w in $(stacking); do
    [ "$((w))" -eq "$(($1))" ] && { echo $i; return; }
    i=$((i + 1))
  done
}
is_managed() { [ -n "$(position "$1")" ]; }
is_above() {
  local upper lower
  upper=$(position "$1") lower=$(position "$2")
  [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -gt "$lower" ]
}
wait_for 20 is_managed "$desktop" || fail "openbox did not manage the stand-in desktop"

start_with_trivia 'Buy milk\r\nCall the plumber\r\n'
essay=$(printf '0x%x' "$(essay_window)")

wait_for 10 is_above "$essay" "$desktop" \
  || fail "the essay is not above the desktop window at start-up: $(stacking)"

# A click on an empty spot of the desktop, the file manager's usual case.
xdotool mousemove 640 790 click 1
wait_for 10 is_above "$essay" "$desktop" \
  || fail "the essay stayed under the desktop window after a click: $(stacking)"

# The desktop window raised while the program cannot answer, so that the raise is seen ...
kill -STOP "$program"
xdotool windowraise "$desktop"
if ! wait_for 10 is_above "$desktop" "$essay"; then
  kill -CONT "$program"
  fail "the stand-in desktop could not be raised over the essay: $(stacking)"
fi
# ... and the essay back above it once the program runs again.
kill -CONT "$program"
wait_for 10 is_above "$essay" "$desktop" \
  || fail "the essay did not come back above the desktop window: $(stacking)"

# What is on the screen there is the essay's text, not the desktop's plain colour.
eval "$(xdotool getwindowgeometry --shell "$essay")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$E2E_TMP/essay.png"
colours=$(convert "$E2E_TMP/essay.png" -format '%k' info:)
[ "$colours" -gt 8 ] || fail "the essay area shows no text ($colours colours)"

kill -TERM "$program"
status=0
wait "$program" || status=$?
[ $status -eq 0 ] || fail "the program ended with status $status"
echo "essay over a desktop window end-to-end: passed"
