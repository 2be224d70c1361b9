#!/usr/bin/env bash
# A picture test of the desktop module: under a virtual X display the runtime shows the compile
# report of a broken script as a dialog; the dialog is saved as it is drawn and compared with the
# reference picture (a few pixels of anti-aliasing may differ).
# Usage: screenshot_test.sh OSTREL SCRIPT REFERENCE.png
set -euo pipefail
ostrel=$1
script=$2
reference=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Compiling fails, so the run ends with status 1 after the report was shown and answered.
status=0
OSTREL_SCREENSHOT="$work/shot.png" xvfb-run -a -s "-screen 0 1024x768x24" "$ostrel" "$script" 2>"$work/stderr" || status=$?
if [ "$status" -ne 1 ]; then
  echo "expected exit status 1, got $status"; cat "$work/stderr"; exit 1
fi
if [ ! -s "$work/shot.png" ]; then
  echo "no screenshot was made (the desktop module did not show the report)"; cat "$work/stderr"; exit 1
fi
# AE: the number of pixels differing by more than the fuzz.
differing=$(compare -metric AE -fuzz 10% "$work/shot.png" "$reference" "$work/diff.png" 2>&1 >/dev/null || true)
case "$differing" in
  ''|*[!0-9]*) echo "pictures not comparable: $differing"; exit 1 ;;
esac
if [ "$differing" -gt 40 ]; then
  echo "$differing pixels differ from $reference (kept: ${OSTREL_KEEP_SHOT:-not kept})"
  [ -n "${OSTREL_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$OSTREL_KEEP_SHOT"
  exit 1
fi
echo "screenshot matches ($differing pixels differ)"
