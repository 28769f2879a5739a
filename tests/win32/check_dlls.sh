#!/bin/sh
# check_dlls.sh OBJDUMP EXE LIST: fails unless EXE imports exactly the
# functions that LIST names, one "DLL function" a line ("#" starts a
# comment line), so that a program imports only what it calls, and only
# from the DLLs of Windows itself; 77 (skip) when EXE is not built.
objdump=$1 exe=$2 list=$3
[ -f "$exe" ] || { echo "$exe not built"; exit 77; }
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
"$objdump" -p "$exe" | awk '
  /^[[:space:]]*DLL Name: / { dll = $3; next }
  dll != "" && /^[[:space:]]*$/ { dll = ""; next }
  dll != "" && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll, $3 }' |
  LC_ALL=C sort >"$tmp/imports"
[ -s "$tmp/imports" ] || { echo "no imports found in $exe"; exit 1; }
grep -v -e '^#' -e '^[[:space:]]*$' "$list" | LC_ALL=C sort >"$tmp/listed"
LC_ALL=C comm -23 "$tmp/imports" "$tmp/listed" >"$tmp/unlisted"
LC_ALL=C comm -13 "$tmp/imports" "$tmp/listed" >"$tmp/unused"
status=0
if [ -s "$tmp/unlisted" ]; then
  echo "$exe imports what $list does not name (add a line only if the program calls it):"
  sed 's/^/  /' "$tmp/unlisted"
  status=1
fi
if [ -s "$tmp/unused" ]; then
  echo "$exe no longer imports what $list names (take the line out):"
  sed 's/^/  /' "$tmp/unused"
  status=1
fi
[ $status = 0 ] && echo "$exe imports the $(wc -l <"$tmp/imports") functions of $list"
exit $status
