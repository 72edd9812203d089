#!/usr/bin/env bash
# Runs lintian on the package with every tag shown, the informational and pedantic ones too,
# and fails on any tag the package does not override (with its reason) in
# data/debian/kelvaro.lintian-overrides. One kind is left out: a "spelling error" in a binary
# whose word is nowhere in the sources. The compiler writes a short text into the machine code
# as immediate bytes, and such a piece with the instruction byte beside it can read as a
# misspelt word ("user " and a byte "A" read as "userA"); which pieces appear changes with every
# change of the code. A misspelling in a text of the program is in the sources, and fails.
#   check_lintian.sh <package.deb> <source folder>
set -euo pipefail
deb=$1
source=$2
output=$(lintian --fail-on none --display-info --pedantic --display-experimental "$deb" 2>&1 |
  grep -E '^[EWIPX]: ' || true)
status=0
while IFS= read -r tag; do
  [ -n "$tag" ] || continue
  if [[ "$tag" =~ ^I:\ [^\ ]+:\ spelling-error-in-binary\ ([^\ ]+)\  ]] &&
    ! grep -rqwF -- "${BASH_REMATCH[1]}" "$source/src"; then
    continue
  fi
  echo "lintian: $tag" >&2
  status=1
done <<<"$output"
exit $status
