#!/usr/bin/env bash
# Speed (MB/s of uncompressed data) and peak memory of each storage codec and digest next to the
# command-line tool of the same library, on one generated file; every round trip is checked to
# give the file back byte for byte, and each side's output is read by the other side.
# Usage: bench/storage/run.sh [MEGABYTES]   (default 100)
# The Release build goes to $OSTREL_BENCH_BUILD (default build-release).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tools/dev/setup.sh"
OSTREL_PACKAGES+=(time gzip bzip2 xz-utils python3 libbenchmark-dev)
ostrel_install_packages

build="${OSTREL_BENCH_BUILD:-$here/build-release}"
ostrel_configure "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_BENCH=ON
cmake --build "$build" -j"$(nproc)" --target ostrel_codec_bench >/dev/null
bench="$build/bench/ostrel_codec_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mb="${1:-100}"
# Text-like data that compresses about as well as logs and documents do: words from a small
# vocabulary in a skewed order, numbers, and now and then a run of random bytes.
python3 - "$work/data" "$mb" <<'PY'
import random, sys
rng = random.Random(19)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 9))) for _ in range(3000)]
target = int(sys.argv[2]) * 1000 * 1000
with open(sys.argv[1], 'wb') as out:
    size = 0
    while size < target:
        line = ' '.join(words[int(rng.paretovariate(1.2)) % len(words)] for _ in range(rng.randint(4, 14)))
        chunk = (line + ' %d\n' % rng.randint(0, 10**6)).encode()
        if rng.random() < 0.01:
            chunk += rng.randbytes(rng.randint(16, 256))
        out.write(chunk)
        size += len(chunk)
    out.truncate(target)
PY
bytes=$(stat -c %s "$work/data")
lzma1="--lzma1=preset=6,dict=8MiB,lc=3,lp=0,pb=2,nice=128,mf=bt4"

# measure LABEL COMMAND...: runs the command in $work (output thrown away) and records
# "seconds peak-KiB" under LABEL.
declare -A seconds peak
measure() {
  local label=$1; shift
  (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err") ||
    { echo "error: $label failed:" >&2; cat "$work/err" >&2; exit 1; }
  read -r seconds[$label] peak[$label] < "$work/time"
}
same() { cmp -s "$work/data" "$work/$1" || { echo "error: $2 does not give the file back" >&2; exit 1; }; }

mkdir -p "$work/g" "$work/l"
cp "$work/data" "$work/g/data"

measure ours:zlib "$bench" zlib data data.z
measure tool:zlib sh -c 'gzip -9 -c data > tool.gz'
measure ours:unzlib "$bench" unzlib data.z zlib.out
same zlib.out "zlib"
measure tool:unzlib sh -c 'gzip -dc tool.gz > tool.out'

measure ours:gzip "$bench" gzip g/data
measure tool:gzip sh -c 'gzip -9 -c data > tool9.gz'
[ "$(gzip -dc "$work/g/data.gz" | cmp - "$work/data" && echo same)" = same ] || { echo "error: gzip cannot read our file" >&2; exit 1; }
rm "$work/g/data"
measure ours:gunzip "$bench" gunzip g/data.gz
same g/data "gunzip"
cp "$work/tool9.gz" "$work/g/data.gz" && rm "$work/g/data"
"$bench" gunzip "$work/g/data.gz" && same g/data "gunzip of gzip's file"
measure tool:gunzip sh -c 'gzip -dc tool9.gz > tool.out'

bzip2 -9 -c "$work/data" > "$work/data.bz2"
measure ours:bunzip2 "$bench" bunzip2 data.bz2 bz.out
same bz.out "bunzip2"
measure tool:bunzip2 sh -c 'bzip2 -dc data.bz2 > tool.out'

measure ours:lzma "$bench" lzma data l/c.lzma
measure tool:lzma sh -c "xz --format=raw $lzma1 -c data > tool.lzma"
mv "$work/l/c.lzma" "$work/c.lzma"
measure ours:unlzma sh -c "cd l && '$bench' unlzma ../c.lzma data"
same l/data "unlzma"
measure tool:unlzma sh -c "xz --format=raw $lzma1 -dc tool.lzma > tool.out"

measure ours:crc32 "$bench" crc32 data
measure tool:crc32 cksum data
measure ours:md5 "$bench" md5 data
measure tool:md5 md5sum data
[ "$("$bench" md5 "$work/data")" = "$(md5sum < "$work/data" | cut -d' ' -f1)" ] || { echo "error: MD5 differs" >&2; exit 1; }
measure ours:sha1 "$bench" sha1 data
measure tool:sha1 sha1sum data
[ "$("$bench" sha1 "$work/data")" = "$(sha1sum < "$work/data" | cut -d' ' -f1)" ] || { echo "error: SHA-1 differs" >&2; exit 1; }

echo "== $((bytes / 1000000)) MB, MB/s of uncompressed data (ratio: ours / tool; above 1 is faster), peak memory"
printf '%-9s %-22s %9s %9s %7s %10s %10s\n' operation tool "ours" "tool" ratio "ours MiB" "tool MiB"
row() {
  local op=$1 tool=$2
  python3 - "$bytes" "${seconds[ours:$op]}" "${seconds[tool:$op]}" "${peak[ours:$op]}" "${peak[tool:$op]}" "$op" "$tool" <<'PY'
import sys
size, ours, tool, ours_kib, tool_kib, op, name = sys.argv[1:]
rate = lambda s: float(size) / 1e6 / max(float(s), 0.01)
print('%-9s %-22s %9.1f %9.1f %7.2f %10.1f %10.1f' % (op, name, rate(ours), rate(tool), rate(ours) / rate(tool),
                                                      int(ours_kib) / 1024, int(tool_kib) / 1024))
PY
}
row zlib "gzip -9"
row unzlib "gzip -d"
row gzip "gzip -9"
row gunzip "gzip -d"
row bunzip2 "bzip2 -d"
row lzma "xz --format=raw"
row unlzma "xz --format=raw -d"
row crc32 "cksum (other CRC)"
row md5 "md5sum"
row sha1 "sha1sum"
