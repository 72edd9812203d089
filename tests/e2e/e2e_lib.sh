# Shared by the end-to-end scripts: a private X server, a fresh home and data folder, and
# small waiting helpers. Sourced with the program as $1 and the source folder as $2.
set -euo pipefail

KELVARO=$(realpath "$1")
SOURCE=$2
E2E_TMP=$(mktemp -d)
export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_DATA_HOME="$E2E_TMP/data"
export XDG_RUNTIME_DIR="$E2E_TMP/run" XDG_CACHE_HOME="$E2E_TMP/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$E2E_TMP/bin" "$E2E_TMP/work"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# Whatever the program asks the desktop to open is written down instead of opened.
cat > "$E2E_TMP/bin/xdg-open" <<'OPEN'
#!/bin/sh
echo "$1" >> "$XDG_RUNTIME_DIR/opened"
OPEN
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"

E2E_PIDS=()
e2e_cleanup() {
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display and exports DISPLAY. Without -noreset the server restarts
# whenever its last client leaves, and a program starting at that moment cannot connect.
start_x() {
  local fifo="$E2E_TMP/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp -noreset 4>"$fifo" 2>/dev/null &
  E2E_PIDS+=($!)
  local number
  read -r -t 20 number < "$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
}

# A fresh data folder made from the starting files, as the launcher makes it.
prepare_data() {
  cp -R "$SOURCE/data/dat" "$E2E_TMP/work/dat"
  rm -f "$E2E_TMP/work/dat/diary/.keep"
  cp "$SOURCE/data/TovinHelp.html" "$E2E_TMP/work/"
}

# wait_for <seconds> <command...>: polls until the command succeeds.
wait_for() {
  local seconds=$1; shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

main_window() { xdotool search --name '^Kelvaro 2\.0$' | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }

# Openbox, as on a desktop: it honours the window types and the states.
start_openbox() {
  openbox >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  wait_for 20 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || fail "openbox did not start"
}

essay_window() { xdotool search --onlyvisible --name '^Kelvaro Essay$' | head -n 1; }
has_essay() { [ -n "$(essay_window)" ]; }

# start_with_trivia <todo.lst content>: the program on a fresh data folder holding those
# trivia, once its window and the essay are up. Its process id is in $program.
start_with_trivia() {
  prepare_data
  printf '%b' "$1" > "$E2E_TMP/work/dat/todo.lst"
  cd "$E2E_TMP/work"
  "$KELVARO" &
  program=$!
  E2E_PIDS+=($program)
  wait_for 30 has_main_window || fail "the main window did not appear"
  wait_for 20 has_essay || fail "the essay window did not appear"
}
