#!/usr/bin/env bash
# The real program asked for its usage, or given an option it does not take, answers from the
# arguments alone: without any display, without the single-instance lock, and without reading
# or writing a data file.
set -u
kelvaro=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" "$work/folder"
chmod 700 "$work/runtime"
cd "$work/folder"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# No display of any kind, and a fresh home and runtime folder, so nothing of the user's is seen.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" timeout 30 "$kelvaro" "$@" \
    >"$work/out" 2>"$work/err"
}

run --help
code=$?
[ "$code" -eq 0 ] || fail "--help ended with $code: $(cat "$work/err")"
[ -s "$work/err" ] && fail "--help wrote to standard error: $(cat "$work/err")"
head -n 1 "$work/out" | grep -q '^Usage: kelvaro' || fail "--help printed no usage: $(cat "$work/out")"
for option in '--print WHAT' '--format FORMAT' '--data DIR' '-h, --help' 'essay|jobs|trivia|reminders' \
  '--print appointments' '--from DATE' '--days N' '--import FILE' '--export FILE' \
  '-platform NAME' '-session ID'; do
  grep -qF -- "$option" "$work/out" || fail "the usage does not name $option"
done

run -h
[ $? -eq 0 ] && head -n 1 "$work/out" | grep -q '^Usage: kelvaro' || fail "-h printed no usage"

for arguments in "--frobnicate" "-x" "notes.txt" "--data ." "--print essay -style Fusion" "-platform" \
  "--import" "--export out.ics -style Fusion" "--import in.ics --export out.ics" \
  "--print appointments --days 0"; do
  # shellcheck disable=SC2086 # each case is a list of words
  run $arguments
  code=$?
  [ "$code" -eq 2 ] || fail "\"$arguments\" ended with $code, not 2: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "\"$arguments\" wrote to standard output: $(cat "$work/out")"
  head -n 1 "$work/err" | grep -q '^kelvaro: ' || fail "\"$arguments\" did not say what is wrong: $(cat "$work/err")"
  grep -q '^Usage: kelvaro' "$work/err" || fail "\"$arguments\" printed no usage"
done

# Nothing was started: no data folder, no lock, no socket.
[ -z "$(ls -A "$work/folder")" ] || fail "files appeared in the working directory: $(ls -A "$work/folder")"
[ -z "$(ls -A "$work/runtime")" ] || fail "the runtime folder was used: $(ls -A "$work/runtime")"
echo "PASS"
