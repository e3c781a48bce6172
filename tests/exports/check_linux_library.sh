#!/usr/bin/env bash
# check_linux_library.sh LIBRARY EXPECTED_EXPORTS CLIENT_SONAME: the library
# exports exactly the expected names and needs nothing at load time beyond
# the C library (with its dynamic loader, which 32-bit thread-local storage
# needs) and its own client library, and runs nothing at load or exit.
set -u
library=$1 expected=$2 client=$3
status=0
actual=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRWV]$/ {print $3}' | sed 's/@.*//' | sort -u)
if ! diff <(sort -u "$expected") <(printf '%s\n' "$actual"); then
  echo "exports of $library differ from $expected (< expected, > actual)"
  status=1
fi
needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux' | sort)
allowed=$(printf '%s\n' libc.so.6 "$client" | sort)
if [ "$needed" != "$allowed" ]; then
  echo "$library needs: $(echo $needed); allowed: $(echo $allowed)"
  status=1
fi
runpath=$(readelf -d "$library" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
if [ "$runpath" != '$ORIGIN' ]; then
  echo "$library has RUNPATH '$runpath', want \$ORIGIN so the client library beside it is found"
  status=1
fi
# Nothing may run at load or exit: no static initialisers, no registered destructors.
if nm "$library" | grep -q -e '_GLOBAL__sub_I' -e '__cxa_atexit'; then
  echo "$library runs code at load or exit:"
  nm "$library" | grep -e '_GLOBAL__sub_I' -e '__cxa_atexit'
  status=1
fi
[ $status = 0 ] && echo "$library: $(printf '%s\n' "$actual" | wc -l) exports as expected; needs $(echo $needed)"
exit $status
