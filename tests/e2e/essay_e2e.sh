#!/usr/bin/env bash
# The essay on the desktop: one second after start-up a desktop-type window shows the
# essay's lines at the top right, lets clicks through, goes away when "Show on &Desktop" is
# switched off from the menu, comes back when it is switched on, and is gone after exit.
source "$(dirname "$0")/e2e_lib.sh"
start_x
if command -v openbox >/dev/null; then
  start_openbox
fi
start_with_trivia 'Buy milk\r\nCall the plumber\r\n'
essay=$(essay_window)

# The window's type and states.
props=$(xprop -id "$essay" _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_DESKTOP WM_HINTS)
grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DESKTOP$' <<<"$props" \
  || fail "the essay window is not of type desktop: $props"
expected_states="_NET_WM_STATE_BELOW _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER"
# A window manager keeps only the states it knows; without one, all four stay.
if ! xprop -root _NET_SUPPORTED | grep -q '_NET_WM_STATE_STICKY' \
   && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; then :; else
  expected_states="$expected_states _NET_WM_STATE_STICKY"
fi
for state in $expected_states; do
  grep -q "$state" <<<"$props" || fail "the essay window lacks $state: $props"
done
grep -q '_NET_WM_DESKTOP(CARDINAL) = 4294967295' <<<"$props" \
  || fail "the essay window is not on all workspaces: $props"
grep -q 'accepts input or input focus: False' <<<"$props" \
  || fail "the essay window takes the focus: $props"

# It sits at the top right of the screen.
eval "$(xdotool getwindowgeometry --shell "$essay")"
[ "$WIDTH" -gt 50 ] && [ "$HEIGHT" -gt 50 ] || fail "the essay window is ${WIDTH}x$HEIGHT"
screen_width=$(xwininfo -root | awk '/Width:/ {print $2}')
[ $((X + WIDTH)) -gt $((screen_width - 100)) ] && [ "$Y" -lt 100 ] \
  || fail "the essay window is not at the top right: $X,$Y ${WIDTH}x$HEIGHT"

# Its area shows the lines: many colours where a blank area has one.
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$E2E_TMP/essay.png"
colours=$(convert "$E2E_TMP/essay.png" -format '%k' info:)
[ "$colours" -gt 8 ] || fail "the essay area looks blank ($colours colours)"

# A click on the essay reaches what lies under it.
xdotool mousemove $((X + WIDTH / 2)) $((Y + 20))
eval "$(xdotool getmouselocation --shell)"
[ "$WINDOW" != "$essay" ] || fail "the essay window takes the pointer"

# Desktop, "Show on &Desktop" switches the essay off ...
toggle_show_on_desktop() {
  local form
  form=$(main_window)
  xdotool windowactivate --sync "$form" 2>/dev/null || xdotool windowfocus --sync "$form"
  xdotool key --clearmodifiers alt+d
  sleep 0.5
  xdotool key --clearmodifiers d
}
toggle_show_on_desktop
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Kelvaro Essay\$' | grep -q ." \
  || fail "the essay stayed on the desktop after switching it off"
kill -0 "$program" || fail "the program ended when the essay was switched off"

# ... and on again.
toggle_show_on_desktop
wait_for 10 has_essay || fail "the essay did not come back when switched on"

# After exit the essay is gone.
kill -TERM "$program"
status=0
wait "$program" || status=$?
[ $status -eq 0 ] || fail "the program ended with status $status"
has_essay && fail "the essay window outlived the program"
grep -q '^ShowToDesk=1$' "$XDG_CONFIG_HOME/Ostrafen/Kelvaro.conf" \
  || fail "the option was not saved as on"
echo "essay end-to-end: passed"
