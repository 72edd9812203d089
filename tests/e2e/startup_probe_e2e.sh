#!/usr/bin/env bash
# The start-up benchmark's probe: with KELVARO_STARTUP_PROBE set, the program reports its
# first painted frame and ends at once, without a save; without it, it keeps running.
source "$(dirname "$0")/e2e_lib.sh"
start_x
prepare_data
cd "$E2E_TMP/work"
out=$(KELVARO_STARTUP_PROBE=1 timeout 60 "$KELVARO") || fail "the probed start did not end by itself"
grep -Eq '^first-frame-ms [0-9]+(\.[0-9])?$' <<<"$out" || fail "no first frame reported: $out"
ms=$(awk '/^first-frame-ms/ {print int($2)}' <<<"$out")
[ "$ms" -gt 0 ] || fail "a first frame at $ms ms"
# The steps on the way, each once and in the order they are reached, before the frame.
steps=$(awk '/^step-ms/ {print $2}' <<<"$out" | tr '\n' ' ')
[ "$steps" = "main application window loaded shown " ] || fail "steps out of order: $out"
awk '/^(step|first-frame)-ms/ {t = $NF + 0; if (t < last) bad = 1; last = t} END {exit bad}' \
  <<<"$out" || fail "a step reached before the one before it: $out"
# The start-up itself notes the first start; only a save writes the font.
! grep -qs '^Font=' "$XDG_CONFIG_HOME/Ostrafen/Kelvaro.conf" || fail "the probed start saved"
# Set to "complete", it ends once what follows the first frame has run: the appointments
# file that a first start makes is there by then, and the frame came first.
[ ! -e dat/sched.db ] || fail "the start that ended at its first frame made the appointments file"
out=$(KELVARO_STARTUP_PROBE=complete timeout 60 "$KELVARO") || fail "the probed complete start did not end"
grep -Eq '^complete-ms [0-9]+(\.[0-9])?$' <<<"$out" || fail "no complete start reported: $out"
awk '/^(first-frame|complete)-ms/ {print $1}' <<<"$out" | tr '\n' ' ' | grep -qx 'first-frame-ms complete-ms ' ||
  fail "the complete start not after the first frame: $out"
[ -e dat/sched.db ] || fail "the complete start did not make the appointments file"
echo "startup probe: $out"
