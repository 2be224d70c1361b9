# Shared by the desktop tests (sourced).

# run_on_display WORK STATUS COMMAND...: runs COMMAND under a virtual X display, for at most two
# minutes (a form nobody ends would wait for ever), with its standard error in WORK/stderr;
# fails unless it ends with exit status STATUS.
run_on_display() {
  local work=$1 expected=$2
  shift 2
  local status=0
  timeout 120 "$(dirname "${BASH_SOURCE[0]}")/with_display.sh" "$@" 2>"$work/stderr" || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "expected exit status $expected, got $status"
    cat "$work/stderr"
    return 1
  fi
}
