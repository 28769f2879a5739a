#!/bin/sh
# check_dlls.sh OBJDUMP EXE ALLOWED...: fails when EXE imports a DLL that is
# not in ALLOWED (names compared without regard to case); 77 (skip) when
# EXE is not built.
objdump=$1 exe=$2
shift 2
[ -f "$exe" ] || { echo "$exe not built"; exit 77; }
dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || { echo "no imports found in $exe"; exit 1; }
status=0
for dll in $dlls; do
  ok=1
  for allowed in "$@"; do
    if [ "$(echo "$dll" | tr a-z A-Z)" = "$(echo "$allowed" | tr a-z A-Z)" ]; then ok=0; fi
  done
  if [ $ok = 1 ]; then echo "$exe needs $dll"; status=1; else echo "imports $dll"; fi
done
exit $status
