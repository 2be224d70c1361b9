#!/usr/bin/env bash
# Start-up, compile speed, load time and peak memory of our runtime next to Lua 5.4 and Python 3.
# Usage: bench/engine/run.sh [ROUTINES]
# ROUTINES sizes the generated program (bench/gen_program.py; default 4000 routines, about 72000
# lines of our dialect). The Release build goes to $OSTREL_BENCH_BUILD (default build-release).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tools/dev/setup.sh"
OSTREL_PACKAGES+=(lua5.4 hyperfine python3 time libbenchmark-dev valgrind linux-perf)
ostrel_install_packages

build="${OSTREL_BENCH_BUILD:-$here/build-release}"
ostrel_configure "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_BENCH=ON
cmake --build "$build" -j"$(nproc)" --target ostrel ostrel-tool ostrel_engine_bench >/dev/null
ostrel="$build/launcher/ostrel"
tool="$build/tools/ostrel-tool/ostrel-tool"
python=/usr/bin/python3

# Instructions a command executes, and its page faults (mean of 10 runs; empty when perf may not
# count them): the command is one string, as echoed next to the figure.
instructions() { eval valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 | sed -n 's/.*I *refs: *//p'; }
page_faults() { eval perf stat -x, -r 10 -e page-faults "$1" 2>&1 >/dev/null | awk -F, '/page-faults/ {print $1}'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
routines="${1:-4000}"
python3 "$here/bench/gen_program.py" "$routines" "$work/big"
printf 'begin\nend.\n' > "$work/empty.pas"
python3 "$here/bench/pack.py" "$work/empty.pas" "$work/empty.ostr"

# The generated program must compile and give the same result everywhere before it is timed.
expected=$(lua5.4 "$work/big.lua")
[ "$("$python" "$work/big.py")" = "$expected" ] || { echo "error: Python's result differs from Lua's" >&2; exit 1; }
[ "$("$tool" run "$work/big.pas")" = "$expected" ] || { echo "error: our result differs from Lua's" >&2; exit 1; }

echo "== start-up: a script that does nothing (our side: the runtime program with every host function)"
# The same script bound to a copy of the runtime: it must start within a millisecond of the above.
cat "$ostrel" "$work/empty.ostr" > "$work/bound"
chmod +x "$work/bound"
hyperfine --warmup 10 --runs 100 --style none --export-json "$work/startup.json" -N \
  -n "ostrel:startup" "$ostrel $work/empty.ostr" \
  -n "bound:startup" "$work/bound" \
  -n "lua:startup" "lua5.4 -e ''" \
  -n "python:startup" "$python -c pass" >/dev/null
python3 "$here/bench/report.py" "$work/startup.json"
# The runtime's own target for an empty script.
python3 - "$work/startup.json" <<'PY'
import json, sys
results = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
ms, bound = results["ostrel:startup"], results["bound:startup"]
print("empty-script start-up %.1f ms (median; target 5 ms: %s)" % (ms, "met" if ms <= 5 else "missed"))
print("bound program %.1f ms, %+.1f ms from the script run by name (target within 1 ms: %s)"
      % (bound, bound - ms, "met" if bound - ms <= 1 else "missed"))
PY
# Instructions executed, steadier than time on a busy machine: an empty script, one that names a
# form class (the desktop classes are declared then, though no window opens), Lua's empty chunk.
printf 'var f: TForm;\nbegin\n  f := nil;\nend.\n' > "$work/form.pas"
python3 "$here/bench/pack.py" "$work/form.pas" "$work/form.ostr"
if command -v valgrind >/dev/null; then
  for cmd in "$ostrel $work/empty.ostr" "$ostrel $work/form.ostr" "lua5.4 -e ''"; do
    echo "instructions at start-up: $(instructions "$cmd")  ($cmd)"
  done
fi
# Page faults, where most of the start-up time goes (mapping libraries, relocating their data,
# fresh heap pages); a permission error (perf_event_paranoid) prints nothing.
if command -v perf >/dev/null; then
  for cmd in "$ostrel $work/empty.ostr" "lua5.4 -e ''"; do
    faults=$(page_faults "$cmd")
    [ -n "$faults" ] && echo "page faults at start-up: $faults  ($cmd)"
  done
fi

lines=$(wc -l < "$work/big.pas")
echo
echo "== compile: $lines lines (our side: check with the runtime's declarations; Lua: luac -p; Python: compile())"
hyperfine --warmup 1 --runs 10 --style none --export-json "$work/compile.json" \
  -n "ostrel:compile" "$tool check $work/big.pas" \
  -n "lua:compile" "luac5.4 -p $work/big.lua" \
  -n "python:compile" "$python -c \"compile(open('$work/big.py').read(), 'big', 'exec')\"" >/dev/null
python3 "$here/bench/report.py" "$work/compile.json"
# The check target, by the mean of many runs without a shell in between (the fastest run alone
# flatters a noisy machine).
hyperfine -N --warmup 3 --runs 40 --style none --export-json "$work/check.json" \
  -n "ostrel:check" "$tool check $work/big.pas" >/dev/null
python3 - "$work/check.json" "$lines" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))["results"][0]
lines = int(sys.argv[2])
mean, fastest = lines / run["mean"], lines / run["min"]
print("check: %.0f lines/s by the mean, %.0f by the fastest run (target 1,000,000 by the mean: %s)"
      % (mean, fastest, "met" if mean >= 1e6 else "missed"))
PY
# Steadier than time: instructions, page faults and peak memory of one check.
command -v valgrind >/dev/null && echo "instructions of a check: $(instructions "$tool check $work/big.pas")"
if command -v perf >/dev/null; then
  faults=$(page_faults "$tool check $work/big.pas")
  [ -n "$faults" ] && echo "page faults of a check: $faults"
fi
echo "peak memory of a check: $(/usr/bin/time -f %M "$tool" check "$work/big.pas" 2>&1 >/dev/null | tail -1) KiB"

echo
echo "== in-process compile speed, load time, and a run with the memory of each translated routine"
"$build/bench/engine/ostrel_engine_bench" "$work/big.pas" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "median|Benchmark"

echo
echo "== peak memory (maximum resident set, KiB)"
printf '%-12s %10s %10s %10s\n' program ostrel lua python
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
for src in "$here"/bench/programs/*.pas "$work/big.pas"; do
  name=$(basename "$src" .pas)
  stem="${src%.pas}"
  python3 "$here/bench/pack.py" "$src" "$work/$name.ostr"
  printf '%-12s %10s %10s %10s\n' "$name" "$(peak "$ostrel" "$work/$name.ostr")" \
    "$(peak lua5.4 "$stem.lua")" "$(peak "$python" "$stem.py")"
done
