#!/usr/bin/env bash
# Runs a script that shows forms under a virtual X display, with no answer file and nothing that
# answers for a person: its own timers and handlers end each modal run. The script checks what
# happened and raises an exception when something is wrong, which ends the run with an error.
# Usage: form_run_test.sh OSTREL SCRIPT
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/lib.sh"

run_on_display "$work" 0 "$1" "$2"
echo "the script's forms ran as it expected"
