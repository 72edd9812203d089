#!/usr/bin/env bash
# Kelvaro's start-up to its first painted frame against a bare Qt main window of the same size,
# with the starting data and with a large data set: after a warm-up, the two run alternately
# (A B A B ...) and the median of the pairwise ratios is printed, with each one's median time
# and peak resident memory. A third program runs in each round too, the bare window showing
# one line of text ("--text"): the ratio to it tells what Kelvaro costs beyond what showing
# any text costs. Every round starts from a fresh copy of the data, so it is a first start:
# the appointments file is created and, with the large set, the day is closed. The set
# "later" is the starting data after one start, as on every start after the first.
# Kelvaro loads what its first frame does not show (the day's close and review, the
# anniversaries, the appointments) after that frame; its time to a complete start is printed
# too, and its peak memory is that of the complete start. Last, the memory of each at rest, with
# the essay shown: resident, and the private dirty part of it.
# Needs a display with a window manager (scripts/bench gives it one).
#   compare.sh <kelvaro program> <bare window program> <source folder> [pairs]
set -euo pipefail
kelvaro=$(realpath "$1")
bare=$(realpath "$2")
source=$3
pairs=${4:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 2,000 trivia, a day log of 5,000 records (4,800 of them older than today), an archive of
# 500,000, 500 places and 500 anniversaries.
make_large() {
  python3 - "$1" <<'PY'
import datetime, os, sys
dat = os.path.join(sys.argv[1], "dat")
today = datetime.date.today()
def write(name, lines):
    with open(os.path.join(dat, name), "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
write("todo.lst", [f"Errand number {i} to be done soon" for i in range(2000)])
old = today - datetime.timedelta(days=1)
write("done.lst", [f"#{(old if i < 4800 else today).isoformat()}/10:00:00/done {i}" for i in range(5000)])
start = today - datetime.timedelta(days=3000)
write("alldone.lst", [f"{'#' if i % 3 else '@'}{(start + datetime.timedelta(days=i // 170)).isoformat()}/12:00:00/record {i}" for i in range(500000)])
places = "".join(
    f'<Place Name="Place {i}" Comments="note {i}">' +
    "".join(f'<Open Day="{d}" OpenHour="8" OpenMinute="0" CloseHour="18" CloseMinute="0"/>' for d in range(1, 8)) +
    "</Place>" for i in range(500))
with open(os.path.join(dat, "PLACES.xml"), "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\r\n<TovinPlaces Version="1.1">' + places + "</TovinPlaces>\r\n")
write("AnuDate.lst", [f"{'S' if i % 2 else 'L'}:{1 + i % 12}-{1 + i % 28}:Anniversary {i}" for i in range(500)])
PY
}

prepare() { # prepare <set> <folder>: a fresh copy of the data set
  rm -rf "$2" && mkdir -p "$2"
  case "$1" in
    later) cp -R "$work/later/dat" "$2/dat" ;;
    *) cp -R "$source/data/dat" "$2/dat" ;;
  esac
  [ "$1" = large ] && cp -R "$work/large/dat/." "$2/dat/"
  # The copy's write-back would otherwise share the disk and the processors with the run it
  # is made for; a user's files are long on disk when the program starts.
  sync
}

fresh_start() { # fresh_start <set>: a fresh home, and a fresh copy of the set to start in
  local home="$work/home"
  rm -rf "$home" && mkdir -p "$home/config/Ostrafen" "$home/run"
  chmod 700 "$home/run"
  printf '[%%General]\nFirstTime=0\n' > "$home/config/Ostrafen/Kelvaro.conf"
  prepare "$1" "$work/run"
}

run_one() { # run_one <program> <set> [argument]: prints "<ms> <peak KiB> <complete ms>"
  local home="$work/home" data="$work/run"
  fresh_start "$2"
  local out probe=1
  [ "$1" = "$kelvaro" ] && probe=complete
  out=$(cd "$data" && HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
    KELVARO_STARTUP_PROBE=$probe /usr/bin/time -f 'peak-kib %M' "$1" ${3:+"$3"} 2>&1 >"$work/out")
  local ms complete
  ms=$(awk '/first-frame-ms/ {print $2}' "$work/out")
  complete=$(awk '/complete-ms/ {print $2}' "$work/out")
  [ -n "$ms" ] || { echo "no first frame from $1: $out" >&2; exit 1; }
  [ "$probe" = 1 ] || [ -n "$complete" ] || { echo "no complete start from $1: $out" >&2; exit 1; }
  echo "$ms $(awk '/peak-kib/ {print $2}' <<<"$out") ${complete:-$ms}"
}

# idle_one <program> <set> [argument]: prints "<resident KiB> <private dirty KiB>" at rest
idle_one() {
  local home="$work/home" data="$work/run" pid
  fresh_start "$2"
  (cd "$data" && HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
    exec "$1" ${3:+"$3"} >/dev/null 2>&1) &
  pid=$!
  # Long past the complete start and the essay's first writing; before its next tick.
  sleep 6
  kill -0 "$pid" 2>/dev/null || { echo "$1 ended before its rest" >&2; exit 1; }
  # Resident counts the pages of files mapped and touched (code, fonts), which other programs
  # share and the kernel may drop; private dirty is what this process alone holds.
  awk '/^Rss:/ {rss = $2} /^Private_Dirty:/ {dirty = $2} END {print rss, dirty}' "/proc/$pid/smaps_rollup"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
# med <file> <awk expression over its columns>: the median of the expression over its rows
med() { awk "{printf \"%.3f\\n\", $2}" "$1" | median; }

mkdir -p "$work/large/dat"
make_large "$work/large"
# The starting data as Kelvaro leaves it after its first start.
run_one "$kelvaro" starting >/dev/null
mkdir -p "$work/later" && cp -R "$work/run/dat" "$work/later/dat"
for set in starting later large; do
  run_one "$kelvaro" "$set" >/dev/null; run_one "$bare" "$set" >/dev/null  # warm-up
  run_one "$bare" "$set" --text >/dev/null
  : > "$work/pairs"
  for _ in $(seq "$pairs"); do
    a=$(run_one "$kelvaro" "$set")
    b=$(run_one "$bare" "$set")
    c=$(run_one "$bare" "$set" --text)
    echo "$a $b $c" >> "$work/pairs"
  done
  # Columns: Kelvaro's first frame, peak and complete start, then the bare window's and
  # the bare window with text's, three each.
  p="$work/pairs"
  printf '%-8s Kelvaro %6.1f ms %6.1f MiB | bare window %6.1f ms %6.1f MiB | ratio %s (median of %d pairs)\n' \
    "$set" "$(med "$p" '$1')" "$(med "$p" '$2 / 1024')" "$(med "$p" '$4')" "$(med "$p" '$5 / 1024')" \
    "$(med "$p" '$1 / $4')" "$pairs"
  printf '%-8s %34s | with one line of text %6.1f ms %6.1f MiB | ratio %s\n' "" "" \
    "$(med "$p" '$7')" "$(med "$p" '$8 / 1024')" "$(med "$p" '$1 / $7')"
  printf '%-8s Kelvaro complete %6.1f ms (ratio to the bare window %s)\n' "" \
    "$(med "$p" '$3')" "$(med "$p" '$3 / $4')"
  [ "$set" = later ] && continue
  # At rest with the essay shown, three times each: resident and private dirty memory.
  i="$work/idle"
  : > "$i"
  for _ in 1 2 3; do
    echo "$(idle_one "$kelvaro" "$set") $(idle_one "$bare" "$set") $(idle_one "$bare" "$set" --text)" >> "$i"
  done
  printf '%-8s at rest: Kelvaro %5.1f MiB (private dirty %4.1f) | bare window %5.1f (%4.1f) | with one line of text %5.1f (%4.1f)\n' \
    "" "$(med "$i" '$1 / 1024')" "$(med "$i" '$2 / 1024')" "$(med "$i" '$3 / 1024')" \
    "$(med "$i" '$4 / 1024')" "$(med "$i" '$5 / 1024')" "$(med "$i" '$6 / 1024')"
  # The data read at start: every file but the archive, of which only the end is read.
  read_kib=$(find "$work/run/dat" -maxdepth 1 -type f ! -name alldone.lst -printf '%s\n' |
    awk '{s += $1} END {printf "%.1f", s / 1024}')
  printf '%-8s          ratio to the bare window %s, to the one with text %s; data files read %s KiB\n' "" \
    "$(med "$i" '$1 / $3')" "$(med "$i" '$1 / $5')" "$read_kib"
done
