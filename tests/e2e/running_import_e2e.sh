#!/usr/bin/env bash
# kelvaro --import while Kelvaro runs on the same data folder: the import is not refused by
# the running program's lock, and the running program reads the appointments file again on
# its own. It then knows the new appointment, which shows when that appointment's reminder
# falls due a minute later: the running program never heard of it any other way.
source "$(dirname "$0")/e2e_lib.sh"
# No notification service: the reminder comes in the program's own window.
unset DBUS_SESSION_BUS_ADDRESS
export TZ=UTC
start_x
prepare_data
cd "$E2E_TMP/work"
"$KELVARO" &
program=$!
E2E_PIDS+=("$program")
wait_for 30 has_main_window || fail "the main window did not appear"
wait_for 30 test -s dat/sched.db || fail "the running program made no appointments file"
reminders() { xdotool search --onlyvisible --name '^Kelvaro - Reminders$' | head -n 1; }
has_reminders() { [ -n "$(reminders)" ]; }
has_reminders && fail "a reminder showed before anything was imported"

# Starts two minutes after this one began, its reminder a minute before: due within a minute.
start=$(date -u -d "$(date -u +%H:%M) 2 minutes" +%Y%m%dT%H%M00)
end=$(date -u -d "$(date -u +%H:%M) 3 minutes" +%Y%m%dT%H%M00)
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 'PRODID:-//Test//EN' BEGIN:VEVENT \
  UID:review@example.com DTSTAMP:20270301T080000Z "DTSTART:$start" "DTEND:$end" \
  'SUMMARY:Design review' BEGIN:VALARM ACTION:DISPLAY TRIGGER:-PT1M \
  'DESCRIPTION:Design review' END:VALARM END:VEVENT END:VCALENDAR >"$E2E_TMP/invite.ics"

timeout 60 "$KELVARO" --import "$E2E_TMP/invite.ics" >"$E2E_TMP/out" 2>"$E2E_TMP/err" ||
  fail "the import beside the running program failed: $(cat "$E2E_TMP/out" "$E2E_TMP/err")"
grep -q '^1 imported\.' "$E2E_TMP/out" || fail "the import said: $(cat "$E2E_TMP/out")"

wait_for 100 has_reminders || fail "the running program did not remind of the imported appointment"
kill -0 "$program" || fail "the running program ended"
echo "PASS"
