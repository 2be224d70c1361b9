#!/usr/bin/env bash
# A library the runtime opens on first use that cannot be loaded is a script error naming it,
# never a crash: the loader is pointed (LD_LIBRARY_PATH) at a file of the library's name that
# is no library at all.
# Usage: unloadable_library_test.sh OSTREL BZIP2_SONAME
set -euo pipefail
ostrel=$1 soname=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/$soname"
echo "some text" > "$work/input.bz2"
printf '[Script]\r\nCount=3\r\n1=begin\r\n2=  fileBZipDecompress(%s, %s);\r\n3=end.\r\n' \
  "'$work/input.bz2'" "'$work/output'" > "$work/script.ostr"
status=0
LD_LIBRARY_PATH="$work" "$ostrel" "$work/script.ostr" 2> "$work/stderr" || status=$?
if [ "$status" -eq 0 ] || [ "$status" -ge 128 ]; then
  echo "expected a script error, got exit status $status"; cat "$work/stderr"; exit 1
fi
if ! grep -q "$soname cannot be loaded: " "$work/stderr"; then
  echo "the error does not name the library:"; cat "$work/stderr"; exit 1
fi
if [ -e "$work/output" ]; then echo "the output file was made"; exit 1; fi
echo "exit status $status: $(head -1 "$work/stderr")"
