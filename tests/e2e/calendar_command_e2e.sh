#!/usr/bin/env bash
# The appointments from the command line, on real data folders and with no display at all:
# kelvaro --import adds the events of a file event by event and names those it refuses,
# --print appointments shows the day on the clock of the zone it runs in, --export writes a
# file that another data folder and another calendar program read back the same, and wrong
# arguments are refused before anything is touched.
source "$(dirname "$0")/e2e_lib.sh"
unset DISPLAY
fixtures="$SOURCE/tests/fixtures/calendar_command"
failures=0
# Every check runs, so one that fails does not hide the others.
problem() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# kelvaro <arguments>: the program in the working directory; $code, $E2E_TMP/out and /err.
kelvaro() {
  code=0
  timeout 60 "$KELVARO" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
}
out() { cat "$E2E_TMP/out"; }
err() { cat "$E2E_TMP/err"; }

prepare_data
cd "$E2E_TMP/work"
[ -e dat/sched.db ] && fail "the starting files hold an appointments file already"

# Wrong arguments: exit 2 with the usage, and no appointments file made.
for arguments in "--import" "--import clean.ics --format json" "--import a.ics --export b.ics" \
  "--export out.ics --from 2027-03-10" "--print appointments --from 2027-13-01" \
  "--print appointments --from 10.03.2027" "--print appointments --days 0" \
  "--print appointments --days seven" "--print appointments --format xml" \
  "--print essay --days 2" "--import clean.ics --data no/such/folder"; do
  # shellcheck disable=SC2086 # each case is a list of words
  kelvaro $arguments
  [ "$code" -eq 2 ] || problem "\"$arguments\" ended with $code, not 2: $(err)"
  [ -s "$E2E_TMP/out" ] && problem "\"$arguments\" wrote to standard output: $(out)"
  grep -q '^Usage: kelvaro' "$E2E_TMP/err" || problem "\"$arguments\" printed no usage: $(err)"
done
[ -e dat/sched.db ] && problem "wrong arguments made an appointments file"

# No appointments file yet: nothing printed, and none made by the print, not even a journal.
kelvaro --print appointments --format json
[ "$code" -eq 0 ] || problem "the print without a file ended with $code: $(err)"
python3 -c 'import json, sys; assert json.load(open(sys.argv[1])) == []' "$E2E_TMP/out" ||
  problem "the print without a file printed $(out)"
compgen -G 'dat/sched.db*' >/dev/null && problem "the print made $(compgen -G 'dat/sched.db*')"

# Files that cannot be imported: said on standard error, exit 1.
kelvaro --import "$E2E_TMP/no-such.ics"
[ "$code" -eq 1 ] && grep -q 'no-such.ics' "$E2E_TMP/err" ||
  problem "a missing file ended with $code: $(err)"
[ -e dat/sched.db ] && problem "a file that cannot be read made an appointments file"
kelvaro --import "$SOURCE/data/dat/JOBS.xml"
[ "$code" -eq 1 ] && grep -q 'JOBS.xml' "$E2E_TMP/err" ||
  problem "a file that is no iCalendar ended with $code: $(err)"
code=0
(cd "$E2E_TMP" && timeout 60 "$KELVARO" --import "$fixtures/clean.ics" >/dev/null 2>"$E2E_TMP/err") ||
  code=$?
[ "$code" -eq 1 ] && grep -q 'no data folder' "$E2E_TMP/err" ||
  problem "an import outside a data folder was not refused: $(err)"
[ -e "$E2E_TMP/dat" ] && problem "an import outside a data folder made $E2E_TMP/dat"

# A clean file: everything imported, exit 0; again, everything already here, still 0.
kelvaro --import "$fixtures/clean.ics"
[ "$code" -eq 0 ] || problem "the clean file ended with $code: $(out) $(err)"
grep -q '^3 imported\.' "$E2E_TMP/out" || problem "the clean file's summary: $(out)"
kelvaro --import "$fixtures/clean.ics"
[ "$code" -eq 0 ] && grep -q '3 already here' "$E2E_TMP/out" ||
  problem "importing the clean file again ended with $code: $(out) $(err)"

# The day on Shanghai's clock: the Berlin standup at 16:00, the floating and all-day ones as
# written, all-day first.
TZ=Asia/Shanghai kelvaro --print appointments --from 2027-03-10
[ "$code" -eq 0 ] || problem "the print ended with $code: $(err)"
expected='all day Holiday
16:00–16:15 Standup with Berlin (Video call)
18:00–19:00 Yoga (Hall B)'
[ "$(out)" = "$expected" ] || problem "the day printed as text is: $(out)"

# A file with a refused event: the rest imported, the summary on standard output naming the
# refused one, exit 1. The empty LOCATION is an event without a place, the to-do no event.
kelvaro --import "$fixtures/some_broken.ics"
[ "$code" -eq 1 ] || problem "the file with a broken event ended with $code: $(err)"
grep -q '^2 imported' "$E2E_TMP/out" && grep -q '"Planning"' "$E2E_TMP/out" ||
  problem "the summary does not say 2 imported and name \"Planning\": $(out) $(err)"

TZ=Asia/Shanghai kelvaro --print appointments --from 2027-03-10 --format json
[ "$code" -eq 0 ] || problem "the JSON print ended with $code: $(err)"
cp "$E2E_TMP/out" "$E2E_TMP/day.json"
python3 - "$E2E_TMP/day.json" <<'PY' || problem "the day printed as JSON is: $(cat "$E2E_TMP/day.json")"
import json, sys
day = json.load(open(sys.argv[1]))
rows = [(o["start"], o["end"], o["allDay"], o["summary"], o["location"]) for o in day]
expected = [
    ("2027-03-10T00:00", "2027-03-11T00:00", True, "Holiday", ""),
    ("2027-03-10T09:00", "2027-03-10T10:00", False, "Dentist", "Main street 4"),
    ("2027-03-10T12:00", "2027-03-10T13:00", False, "Team lunch", ""),
    ("2027-03-10T16:00", "2027-03-10T16:15", False, "Standup with Berlin", "Video call"),
    ("2027-03-10T18:00", "2027-03-10T19:00", False, "Yoga", "Hall B"),
]
assert rows == expected, rows
PY

# A series over three weeks, and the print of several days dated line by line.
TZ=Asia/Shanghai kelvaro --print appointments --from 2027-03-01 --days 31
yoga=$(grep -c 'Yoga (Hall B)$' "$E2E_TMP/out" || true)
[ "$yoga" -eq 3 ] && grep -q '^2027-03-17 18:00' "$E2E_TMP/out" ||
  problem "the month printed: $(out)"

# The export reads only: the appointments file is as it was, and no journal is left.
before=$(sha1sum dat/sched.db)
kelvaro --export "$E2E_TMP/exported.ics"
[ "$code" -eq 0 ] || problem "the export ended with $code: $(err)"
grep -q '5 appointments exported' "$E2E_TMP/out" || problem "the export said: $(out)"
head -n 1 "$E2E_TMP/exported.ics" | grep -q '^BEGIN:VCALENDAR' || problem "the export is no calendar"
[ "$(sha1sum dat/sched.db)" = "$before" ] || problem "the export changed the appointments file"
compgen -G 'dat/sched.db-*' >/dev/null && problem "the export left $(compgen -G 'dat/sched.db-*')"
kelvaro --export "$E2E_TMP/no/such/folder/out.ics"
[ "$code" -eq 1 ] && grep -q 'out.ics' "$E2E_TMP/err" ||
  problem "an export that cannot be written ended with $code: $(err)"

# Read back into a second data folder, named with --data: the same occurrences.
mkdir -p "$E2E_TMP/second/dat"
kelvaro --import "$E2E_TMP/exported.ics" --data "$E2E_TMP/second"
[ "$code" -eq 0 ] && grep -q '^5 imported\.' "$E2E_TMP/out" ||
  problem "the export imported elsewhere ended with $code: $(out) $(err)"
for zone in Asia/Shanghai America/New_York; do
  TZ=$zone kelvaro --print appointments --from 2027-03-01 --days 31 --format json
  cp "$E2E_TMP/out" "$E2E_TMP/first.json"
  TZ=$zone kelvaro --print appointments --from 2027-03-01 --days 31 --format json \
    --data "$E2E_TMP/second"
  cmp -s "$E2E_TMP/first.json" "$E2E_TMP/out" ||
    problem "the second folder shows other occurrences on $zone's clock: $(diff "$E2E_TMP/first.json" "$E2E_TMP/out")"
done

# Another calendar program reads the export at the same times.
mkdir -p "$E2E_TMP/khal/calendar" "$XDG_CONFIG_HOME/khal"
cat >"$XDG_CONFIG_HOME/khal/config" <<KHAL
[calendars]
[[kelvaro]]
path = $E2E_TMP/khal/calendar
type = calendar
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
local_timezone = Asia/Shanghai
default_timezone = Asia/Shanghai
KHAL
if khal import --batch -a kelvaro "$E2E_TMP/exported.ics" >"$E2E_TMP/khal.log" 2>&1; then
  TZ=Asia/Shanghai khal list --format '{start} {end} {title} [{location}]' 2027-03-10 1d \
    2>>"$E2E_TMP/khal.log" | grep '\[' >"$E2E_TMP/khal.out" || true
  expected='2027-03-10 2027-03-10 Holiday []
2027-03-10 09:00 2027-03-10 10:00 Dentist [Main street 4]
2027-03-10 12:00 2027-03-10 13:00 Team lunch []
2027-03-10 16:00 2027-03-10 16:15 Standup with Berlin [Video call]
2027-03-10 18:00 2027-03-10 19:00 Yoga [Hall B]'
  [ "$(cat "$E2E_TMP/khal.out")" = "$expected" ] ||
    problem "khal lists the export as: $(cat "$E2E_TMP/khal.out") $(cat "$E2E_TMP/khal.log")"
else
  problem "khal did not import the export: $(cat "$E2E_TMP/khal.log")"
fi

[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "PASS"
