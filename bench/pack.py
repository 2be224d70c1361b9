"""Packs a plain source file into a script file: section "Script" with Count and numbered lines."""
import sys

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding="utf-8") as f:
    lines = f.read().splitlines()
with open(target, "w", encoding="utf-8", newline="") as f:
    f.write("[Script]\r\nCount=%d\r\n" % len(lines))
    for number, line in enumerate(lines, 1):
        f.write("%d=%s\r\n" % (number, line))
    f.write("\r\n")
