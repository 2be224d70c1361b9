#!/usr/bin/env bash
# A picture test of the desktop module: under a virtual X display the runtime runs a script that
# shows something modal (a dialog, a form); it is saved as it is drawn, answered (a dialog with its
# default button, a form cancelled), and compared with the reference picture (a few pixels of
# anti-aliasing may differ).
# Usage: screenshot_test.sh OSTREL SCRIPT REFERENCE.png STATUS (the script's expected exit status)
set -euo pipefail
ostrel=$1
script=$2
reference=$3
expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/lib.sh"

run_on_display "$work" "$expected" env OSTREL_SCREENSHOT="$work/shot.png" "$ostrel" "$script"
if [ ! -s "$work/shot.png" ]; then
  echo "no screenshot was made (the desktop module showed nothing)"; cat "$work/stderr"; exit 1
fi
# AE: the number of pixels differing by more than the fuzz.
differing=$(compare -metric AE -fuzz 10% "$work/shot.png" "$reference" "$work/diff.png" 2>&1 >/dev/null || true)
case "$differing" in
  ''|*[!0-9]*) echo "pictures not comparable: $differing"; [ -n "${OSTREL_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$OSTREL_KEEP_SHOT"; exit 1 ;;
esac
if [ "$differing" -gt 40 ]; then
  echo "$differing pixels differ from $reference (kept: ${OSTREL_KEEP_SHOT:-not kept})"
  [ -n "${OSTREL_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$OSTREL_KEEP_SHOT"
  exit 1
fi
echo "screenshot matches ($differing pixels differ)"
