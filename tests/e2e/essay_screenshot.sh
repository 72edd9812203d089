#!/usr/bin/env bash
# Makes the picture of the essay for the documentation: the program under Xvfb and openbox
# over a plain gradient wallpaper, its main window partly over the essay.
# Usage: essay_screenshot.sh <kelvaro program> <source folder> <output.png>
OUTPUT=$3
source "$(dirname "$0")/e2e_lib.sh"
start_x
openbox >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_for 20 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
  || fail "openbox did not start"
convert -size 1280x800 gradient:'#2c5d8f-#9bb7a4' "$E2E_TMP/wallpaper.png"
# display sets the root background and reports a failure status even when it worked.
display -window root "$E2E_TMP/wallpaper.png" || true

prepare_data
printf 'Buy milk\r\nCall the plumber about the kitchen tap\r\nReturn the library books\r\nBook a table for Friday\r\n' \
  > "$E2E_TMP/work/dat/todo.lst"
cd "$E2E_TMP/work"
"$KELVARO" &
E2E_PIDS+=($!)
wait_for 30 has_main_window || fail "the main window did not appear"
wait_for 20 bash -c "xdotool search --onlyvisible --name '^Kelvaro Essay\$' | grep -q ." \
  || fail "the essay did not appear"
form=$(main_window)
xdotool windowmove --sync "$form" 120 150
xdotool windowactivate --sync "$form"
sleep 1
import -window root "$OUTPUT"
echo "wrote $OUTPUT"
