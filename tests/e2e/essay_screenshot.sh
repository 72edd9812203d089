#!/usr/bin/env bash
# Makes the picture of the essay for the documentation: the program under Xvfb and openbox
# over a plain gradient wallpaper, its main window partly over the essay.
# Usage: essay_screenshot.sh <kelvaro program> <source folder> <output.png>
OUTPUT=$3
source "$(dirname "$0")/e2e_lib.sh"
start_x
start_openbox
convert -size 1280x800 gradient:'#2c5d8f-#9bb7a4' "$E2E_TMP/wallpaper.png"
# display sets the root background and reports a failure status even when it worked.
display -window root "$E2E_TMP/wallpaper.png" || true

start_with_trivia 'Buy milk\r\nCall the plumber about the kitchen tap\r\nReturn the library books\r\nBook a table for Friday\r\n'
form=$(main_window)
xdotool windowmove --sync "$form" 120 150
xdotool windowactivate --sync "$form"
sleep 1
import -window root "$OUTPUT"
echo "wrote $OUTPUT"
