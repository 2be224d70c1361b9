#!/usr/bin/env bash
# Runs the same programs in our dialect, Lua 5.4 and Python 3 side by side and prints each
# program's median time, the ratios and their geometric mean.
# Usage: bench/run.sh [program ...]     (default: every program in bench/programs)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tools/dev/setup.sh"
OSTREL_PACKAGES+=(lua5.4 hyperfine python3)
ostrel_install_packages

build="$here/build-release"
ostrel_configure "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF
cmake --build "$build" -j"$(nproc)" >/dev/null
ostrel="$build/launcher/ostrel"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for f in "$here"/bench/programs/*.pas; do programs+=("$(basename "$f" .pas)"); done
fi

for p in "${programs[@]}"; do
  src="$here/bench/programs/$p"
  commands=(-n "lua:$p" "lua5.4 $src.lua" -n "python:$p" "/usr/bin/python3 $src.py")
  if [ -x "$ostrel" ]; then
    python3 "$here/bench/pack.py" "$src.pas" "$work/$p.ostr"
    commands=(-n "ostrel:$p" "$ostrel $work/$p.ostr" "${commands[@]}")
  fi
  hyperfine --warmup 1 --runs 5 --style none --export-json "$work/$p.json" "${commands[@]}" >/dev/null
done
[ -x "$ostrel" ] || echo "note: $ostrel is not built yet; timing Lua and Python only"
python3 "$here/bench/report.py" "$work"/*.json
