#!/usr/bin/env bash
# A script that shows nothing never loads the desktop module (nor Qt), even with a display set.
# Usage: no_desktop_test.sh OSTREL SCRIPT
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
DISPLAY=:0 LD_DEBUG=files LD_DEBUG_OUTPUT="$log" "$1" "$2"
if grep -h -e libostrel_desktop -e libQt6 "$log"* >/dev/null; then
  echo "the desktop side was loaded:"; grep -h -e libostrel_desktop -e libQt6 "$log"* | head -5; exit 1
fi
# The check itself must see the loader at work, or it proves nothing.
if ! grep -h -q "file=libc.so" "$log"*; then echo "no loader trace was written"; exit 1; fi
rm -f "$log"*
echo "no desktop module loaded"
