#!/usr/bin/env bash
# Checks that each binary is hardened as Debian builds its packages, with hardening-check, and
# says what is missing. Two of its checks ask more than a build can give:
# - control-flow protection needs the C library's start file to carry the mark too; Debian 12's
#   does not, so there it is asked of no program (Debian's own included);
# - "only unprotected functions found" means that no call to a C library function could be
#   checked at compile time. A module whose only such calls are memcpy, memmove and memset
#   (the copies inside the containers, whose sizes are known only at run time) is built
#   fortified all the same; any other unchecked call (a string or print function) fails.
#   check_hardening.sh <binary>...
set -euo pipefail
cet=()
readelf -n "$(c++ -print-file-name=Scrt1.o)" 2>/dev/null | grep -q "x86 feature: IBT, SHSTK" ||
  cet=(--nocfprotection)
libc=$(c++ -print-file-name=libc.so.6)
fortifiable=$(readelf --dyn-syms -W "$libc" | awk '{ print $8 }' | sed -n 's/^__\(.*\)_chk@.*/\1/p' | sort -u)
status=0
for binary in "$@"; do
  if report=$(hardening-check "${cet[@]}" "$binary" 2>&1); then
    continue
  fi
  if ! grep -q "Fortify Source functions: no, only unprotected functions found!" <<<"$report" ||
    ! hardening-check "${cet[@]}" --nofortify "$binary" >/dev/null 2>&1; then
    echo "$report" >&2
    status=1
    continue
  fi
  unchecked=$(hardening-check --report-functions "${cet[@]}" "$binary" 2>/dev/null |
    grep -vx -e memcpy -e memmove -e memset | grep -Fx -f <(printf '%s\n' $fortifiable) || true)
  if [ -n "$unchecked" ]; then
    echo "$binary calls C library functions unfortified:" $unchecked >&2
    status=1
  fi
done
exit $status
