#!/usr/bin/env bash
# Runs the same programs in our dialect, Lua 5.4 and Python 3 side by side and prints each
# program's median time and peak memory (maximum resident set), the ratios and the geometric mean
# of the time ratios.
# Usage: bench/run.sh [program ...]     (default: every program in bench/programs)
# The Release build goes to $OSTREL_BENCH_BUILD (default build-release in the repository). Our
# side runs with the runtime program when it is built and runs the programs; until then with
# ostrel_script_bench, which compiles and runs a plain script with only the test host.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tools/dev/setup.sh"
OSTREL_PACKAGES+=(lua5.4 hyperfine python3 time)
ostrel_install_packages

build="${OSTREL_BENCH_BUILD:-$here/build-release}"
ostrel_configure "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_BENCH=ON
cmake --build "$build" -j"$(nproc)" --target ostrel_script_bench >/dev/null
cmake --build "$build" -j"$(nproc)" --target ostrel >/dev/null 2>&1 || true
ostrel="$build/launcher/ostrel"
driver="$build/bench/ostrel_script_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The runtime program is used only when it prints what a bench program's WriteLn writes.
printf 'begin\n  WriteLn(IntToStr(6 * 7));\nend.\n' > "$work/probe.pas"
python3 "$here/bench/pack.py" "$work/probe.pas" "$work/probe.ostr"
if [ -x "$ostrel" ] && [ "$("$ostrel" "$work/probe.ostr" 2>/dev/null)" = "42" ]; then
  runner=ostrel
else
  runner=driver
  echo "note: timing our side with $driver (the runtime program is not built or cannot run the programs yet)"
fi

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for f in "$here"/bench/programs/*.pas; do programs+=("$(basename "$f" .pas)"); done
fi

# Runs a command once and prints what it prints (standard error too); its peak memory in kB is
# left in $work/rss, and `peak NAME` records it for the report.
once() { /usr/bin/time -f %M -o "$work/rss" "$@" 2>&1; }
peak() { echo "$1 $(tail -n 1 "$work/rss")" >>"$work/memory.txt"; }
: >"$work/memory.txt"

for p in "${programs[@]}"; do
  src="$here/bench/programs/$p"
  commands=(-n "lua:$p" "lua5.4 $src.lua" -n "python:$p" "/usr/bin/python3 $src.py")
  if [ "$runner" = ostrel ]; then
    python3 "$here/bench/pack.py" "$src.pas" "$work/$p.ostr"
    commands=(-n "ostrel:$p" "$ostrel $work/$p.ostr" "${commands[@]}")
  else
    commands=(-n "ostrel:$p" "$driver $src.pas" "${commands[@]}")
  fi
  # Each side must print what Lua prints (blanks and tabs alike): a timing of a program that fails
  # says nothing. Our side is left out of a program it cannot run yet (the report shows "-").
  same() { tr -s ' \t' '  ' <<<"$1"; }
  expected=$(same "$(once lua5.4 "$src.lua")")
  peak "lua:$p"
  got=$(same "$(once /usr/bin/python3 "$src.py")")
  peak "python:$p"
  if [ "$got" != "$expected" ]; then
    echo "error: $p: Python printed '$got', Lua printed '$expected'" >&2
    exit 1
  fi
  # shellcheck disable=SC2086  # the command is the words of the string, as hyperfine runs it
  got=$(same "$(once ${commands[2]})") || true
  if [ "$got" != "$expected" ]; then
    echo "note: $p: our side printed '${got:0:200}', Lua printed '$expected'; timing Lua and Python only" >&2
    commands=("${commands[@]:2}")
  else
    peak "ostrel:$p"
  fi
  hyperfine --warmup 1 --runs 5 --style none --export-json "$work/$p.json" "${commands[@]}" >/dev/null
done
python3 "$here/bench/report.py" --memory "$work/memory.txt" "$work"/*.json
