#!/usr/bin/env bash
# with_display.sh COMMAND...: runs COMMAND under a virtual X display of its own, 1024x768x24.
# Xvfb picks a free display number itself and reports it, so tests run side by side never race
# for the same one (as `xvfb-run -a` does).
set -euo pipefail
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 143" TERM INT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r number <"$work/display" || true
if [ -z "${number:-}" ]; then
  echo "the virtual X display did not start:"; cat "$work/xvfb.log"; exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
