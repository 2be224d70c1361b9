#!/usr/bin/env bash
# Start-up of the runtime beside Lua 5.4 and Python 3: an empty script, a script that names a form
# class (so the desktop classes are declared, though no window is shown), and the instructions an
# empty run executes (callgrind, when valgrind is present: steadier than time on a busy machine).
# Usage: bench/startup.sh     (builds the Release runtime in $OSTREL_BENCH_BUILD, default build-release)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tools/dev/setup.sh"
OSTREL_PACKAGES+=(lua5.4 hyperfine python3)
ostrel_install_packages

build="${OSTREL_BENCH_BUILD:-$here/build-release}"
ostrel_configure "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_BENCH=ON
cmake --build "$build" -j"$(nproc)" --target ostrel >/dev/null
ostrel="$build/launcher/ostrel"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'begin\nend.\n' > "$work/empty.pas"
printf 'var f: TForm;\nbegin\n  f := nil;\nend.\n' > "$work/form.pas"
for s in empty form; do python3 "$here/bench/pack.py" "$work/$s.pas" "$work/$s.ostr"; done

hyperfine -N --warmup 10 --runs 100 --style basic \
  -n "ostrel: empty script" "$ostrel $work/empty.ostr" \
  -n "ostrel: script naming TForm" "$ostrel $work/form.ostr" \
  -n "lua: empty chunk" "lua5.4 -e ''" \
  -n "python: empty" "/usr/bin/python3 -S -c pass"

if command -v valgrind >/dev/null; then
  for cmd in "$ostrel $work/empty.ostr" "$ostrel $work/form.ostr" "lua5.4 -e ''"; do
    refs=$(eval valgrind --tool=callgrind --callgrind-out-file=/dev/null "$cmd" 2>&1 | sed -n 's/.*I *refs: *//p')
    echo "instructions: $refs  ($cmd)"
  done
fi
