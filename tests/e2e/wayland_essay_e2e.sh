#!/usr/bin/env bash
# Through XWayland there is no desktop to draw the essay on: the program says so once, in a
# box that points to "kelvaro --print essay", and no essay window covers the user's work. The
# setting is off afterwards, so the next start says nothing.
source "$(dirname "$0")/e2e_lib.sh"
start_x
start_openbox
prepare_data
printf 'Buy milk\r\n' > "$E2E_TMP/work/dat/todo.lst"
cd "$E2E_TMP/work"
box_shown() { xdotool search --onlyvisible --name '^Kelvaro$' | grep -q .; }

WAYLAND_DISPLAY=wayland-e2e "$KELVARO" &
program=$!
E2E_PIDS+=($program)
wait_for 30 has_main_window || fail "the main window did not appear"
wait_for 20 box_shown || fail "no message said the essay cannot be placed"
sleep 1.5
has_essay && fail "an essay window was drawn in a Wayland session"
box=$(xdotool search --onlyvisible --name '^Kelvaro$' | head -n 1)
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Kelvaro\$' | grep -q ." ||
  fail "the message box did not close"
kill -0 "$program" || fail "the program ended"
kill -TERM "$program"
wait "$program" 2>/dev/null || true
grep -q '^ShowToDesk=0' "$XDG_CONFIG_HOME/Ostrafen/Kelvaro.conf" ||
  fail "the essay was left switched on: $(cat "$XDG_CONFIG_HOME/Ostrafen/Kelvaro.conf")"
echo "wayland essay: said once, no window drawn"
