#!/usr/bin/env bash
# A trivia far wider than the screen keeps the essay window on the screen: at most half its
# width, wholly inside it, the line cut short.
source "$(dirname "$0")/e2e_lib.sh"
start_x
start_openbox
long=$(printf 'x%.0s' $(seq 720))
start_with_trivia "https://example.org/$long\\r\\nBuy milk\\r\\n"
essay=$(essay_window)

eval "$(xdotool getwindowgeometry --shell "$essay")"
screen_width=$(xwininfo -root | awk '/Width:/ {print $2}')
screen_height=$(xwininfo -root | awk '/Height:/ {print $2}')
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] \
  && [ $((Y + HEIGHT)) -le "$screen_height" ] \
  || fail "the essay window leaves the screen: $X,$Y ${WIDTH}x$HEIGHT"
[ "$WIDTH" -le $((screen_width / 2)) ] || fail "the essay window is ${WIDTH} px wide"
[ $((X + WIDTH)) -gt $((screen_width - 100)) ] || fail "the essay is no longer at the right"
echo "essay long line end-to-end: passed"
