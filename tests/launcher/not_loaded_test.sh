#!/usr/bin/env bash
# A script that does not need a library never loads it: the runtime opens the desktop side, the
# network and the compression and crypto libraries on first use only (with a display set, too).
# Usage: not_loaded_test.sh OSTREL SCRIPT LIBRARY...   (LIBRARY: a file name prefix, e.g. libQt6)
set -euo pipefail
ostrel=$1 script=$2
shift 2
log=$(mktemp)
trap 'rm -f "$log"*' EXIT
DISPLAY=:0 LD_DEBUG=files LD_DEBUG_OUTPUT="$log" "$ostrel" "$script"
patterns=()
for library in "$@"; do patterns+=(-e "file=$library"); done
if grep -h "${patterns[@]}" "$log"* >/dev/null; then
  echo "loaded although the script does not need it:"; grep -h "${patterns[@]}" "$log"* | head -5; exit 1
fi
# The check itself must see the loader at work, or it proves nothing.
if ! grep -h -q "file=libc.so" "$log"*; then echo "no loader trace was written"; exit 1; fi
echo "none of $* loaded"
