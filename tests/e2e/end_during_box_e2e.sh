#!/usr/bin/env bash
# The session ends while a start-up error box is still open: the program ends, and the
# trivia it had not loaded yet are left exactly as they were.
source "$(dirname "$0")/e2e_lib.sh"
start_x
prepare_data
cd "$E2E_TMP/work"
printf 'Call the plumber\r\nBuy milk\r\n' > dat/todo.lst
before=$(md5sum < dat/todo.lst)
mkdir -p "$XDG_CONFIG_HOME/Ostrafen"
printf '[%%General]\nFirstTime=0\nSeperator%%20Color=notacolor\n' \
  > "$XDG_CONFIG_HOME/Ostrafen/Kelvaro.conf"

"$KELVARO" &
program=$!
E2E_PIDS+=($program)
box() { xdotool search --name '^Kelvaro$' >/dev/null; }
wait_for 30 box || fail "the start-up error box did not appear"

kill -TERM "$program"
wait_for 20 bash -c "! kill -0 $program 2>/dev/null" || fail "the program kept running behind the box"
[ "$(md5sum < dat/todo.lst)" = "$before" ] || fail "todo.lst changed: $(od -c dat/todo.lst | head)"
echo "end during a box end-to-end: passed"
