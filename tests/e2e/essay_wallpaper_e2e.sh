#!/usr/bin/env bash
# Without a compositor, on a published wallpaper, the essay is one plain rectangular window
# that shows the wallpaper under its text (no shape to cut), and it follows a new wallpaper.
# A setter program ($3) publishes the wallpaper as desktop setters do.
source "$(dirname "$0")/e2e_lib.sh"
SETTER=$3
start_x
start_openbox
# set_wallpaper <RRGGBB>: a setter that stays, as the pixmap lives with its client.
set_wallpaper() {
  "$SETTER" "$1" > "$E2E_TMP/setter.$1" &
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
echo "essay on a wallpaper: plain window, wallpaper under the text, follows a new one"
