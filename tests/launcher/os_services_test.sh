#!/usr/bin/env bash
# The real runtime's OS services across runs and processes: a registry value written by one run
# is read by the next, the arguments after the script reach it, and a bound runtime reads its
# properties from its payload (the executable itself is no INI text).
# Usage: os_services_test.sh OSTREL
set -euo pipefail
ostrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export OSTREL_REGISTRY="$work/registry.db" TMPDIR="$work"
unset OSTREL_TRANSCRIPT OSTREL_ANSWERS DISPLAY WAYLAND_DISPLAY

# script FILE LINE...: a script file whose "Script" section holds the lines.
script() {
  local file=$1; shift
  { printf '[Properties]\r\nTitle=Bound{comma} title\r\n[Script]\r\nCount=%d\r\n' $(($# + 2))
    printf '1=begin\r\n'
    local n=2
    for line in "$@"; do printf '%d=%s\r\n' $n "$line"; n=$((n + 1)); done
    printf '%d=end.\r\n' $n
  } > "$file"
}
fail() { echo "$1"; shift; cat "$@" 2>/dev/null; exit 1; }
out="$work/out.ini"

script "$work/write.ostr" "  regWriteString(HKEY_CURRENT_USER, 'Software\\Ostrel\\Test', 'Kept', 'from run one');"
script "$work/read.ostr" "  iniWriteString('$out', 'r', 'v', regReadString(7, 'software\\ostrel\\TEST', 'kept'));"
"$ostrel" "$work/write.ostr"
"$ostrel" "$work/read.ostr"
grep -qx 'v=from run one' <(tr -d '\r' < "$out") || fail "the second run did not read the first run's value:" "$out"

rm -f "$out"
script "$work/args.ostr" \
  "  iniWriteString('$out', 'a', 'n', IntToStr(sysParamCount) + '|' + sysParamString(2) + '|' + sysParamString(3) + '|' + sysParamString(4));"
"$ostrel" "$work/args.ostr" first "second one"
grep -qx 'n=3|first|second one|' <(tr -d '\r' < "$out") || fail "arguments after the script:" "$out"

rm -f "$out"
script "$work/payload.ostr" "  iniWriteString('$out', 'b', 't', strMacroString('{script_title}/{scriptname}'));"
cat "$ostrel" "$work/payload.ostr" > "$work/tool"
chmod +x "$work/tool"
"$work/tool"
grep -qx 't=Bound, title/tool' <(tr -d '\r' < "$out") || fail "a bound runtime's title:" "$out"
echo "registry across runs, arguments and bound properties: ok"
