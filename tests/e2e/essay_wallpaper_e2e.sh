#!/usr/bin/env bash
# Without a compositor, on a published wallpaper, the essay is one plain rectangular window
# that shows the wallpaper under its text (no shape to cut), and it follows a new wallpaper.
# A setter program ($3) publishes the wallpaper as desktop setters do.
source "$(dirname "$0")/e2e_lib.sh"
SETTER=$3
start_x
start_openbox
# set_wallpaper <RRGGBB> [RRGGBB]: a setter that stays, as the pixmap lives with its client.
# With a second colour, upright stripes 64 pixels wide, the second from x = 64 on.
set_wallpaper() {
  "$SETTER" "$@" > "$E2E_TMP/setter.$1" &
  E2E_PIDS+=($!)
  wait_for 20 grep -q ready "$E2E_TMP/setter.$1" || fail "the wallpaper $1 could not be set"
}
set_wallpaper 2E8B57   # sea green
start_with_trivia 'Buy milk\r\nCall the plumber\r\n'
essay=$(essay_window)

# No bounding shape: the plain rectangle of the window.
xwininfo -shape -id "$essay" | grep -q 'No window shape defined' ||
  fail "the essay window is still cut to its text: $(xwininfo -shape -id "$essay" | grep -i shape)"
eval "$(xdotool getwindowgeometry --shell "$essay")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$E2E_TMP/essay.png"
colour_share() { # colour_share <image> <rrggbb>: how many pixels have that colour
  convert "$1" -format %c histogram:info:- | awk -v c="#$2" 'toupper($0) ~ toupper(c) {gsub(":","",$1); n+=$1} END {print n+0}'
}
total=$((WIDTH * HEIGHT))
green=$(colour_share "$E2E_TMP/essay.png" 2E8B57)
[ "$green" -gt $((total / 2)) ] || fail "the wallpaper does not show under the essay ($green of $total)"
colours=$(convert "$E2E_TMP/essay.png" -format '%k' info:)
[ "$colours" -gt 8 ] || fail "the essay's text does not show ($colours colours)"

# A new wallpaper shows at once.
set_wallpaper 8B2252   # maroon
wait_for 10 bash -c "import -window root -crop '${WIDTH}x${HEIGHT}+${X}+${Y}' '$E2E_TMP/again.png' &&
  [ \$(convert '$E2E_TMP/again.png' -format %c histogram:info:- | grep -ci '#8B2252') -gt 0 ]" ||
  fail "the essay kept the old wallpaper"
# Stripes: what shows under the essay is the part of the wallpaper it stands on, along its
# top row and its right column (clear of text), also once a longer line has made it wider
# than the part of the wallpaper read before. The main window moves to the left edge, off
# the essay's right column.
xdotool windowmove --sync "$(main_window)" 0 150 || fail "the main window could not be moved"
set_wallpaper 1E90FF FFD700
# stripe_misses <image> <crop> <screen x of the crop's left>: pixels not of their stripe
stripe_misses() {
  convert "$1" -crop "$2" +repage txt:- | awk -v left="$3" '
    NR > 1 { split($1, at, ","); want = (int((left + at[1]) / 64) % 2) ? "#FFD700" : "#1E90FF"
             if ($3 != want) bad++ }
    END { print bad + 0 }'
}
stripes_match() {
  eval "$(xdotool getwindowgeometry --shell "$essay")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$E2E_TMP/stripes.png" || return 1
  [ "$(stripe_misses "$E2E_TMP/stripes.png" "${WIDTH}x1+0+0" "$X")" -eq 0 ] &&
    [ "$(stripe_misses "$E2E_TMP/stripes.png" "1x${HEIGHT}+$((WIDTH - 1))+0" $((X + WIDTH - 1)))" -eq 0 ]
}
wait_for 10 stripes_match || fail "the essay does not show the part of the wallpaper it stands on"
eval "$(xdotool getwindowgeometry --shell "$essay")"
narrow=$WIDTH
wider() { eval "$(xdotool getwindowgeometry --shell "$essay")"; [ "$WIDTH" -gt $((narrow + 128)) ]; }
# On a slow machine the page may not have changed by the first click: tried a few times.
for _ in 1 2 3; do
  eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
  xdotool mousemove $((X + 63)) $((Y + 75)) click 1         # the Trivia page
  sleep 1
  xdotool mousemove $((X + 547)) $((Y + 533)) click 1       # New To Dos
  xdotool type --delay 5 "Take the long way round past the harbour and the old lighthouse"
  xdotool key Return
  xdotool mousemove $((X + 829)) $((Y + 563)) click 1       # Update to Desktop
  wait_for 5 wider && break
done
wider || fail "the long trivia did not widen the essay (still $WIDTH pixels)"
wait_for 10 stripes_match || fail "the widened essay does not show the wallpaper it stands on"
xwininfo -shape -id "$essay" | grep -q 'No window shape defined' ||
  fail "the widened essay is cut to its text instead of showing the wallpaper"

echo "essay on a wallpaper: plain window, wallpaper under the text, follows a new one"
