"""Reads hyperfine JSON exports and prints medians, ratios against Lua and Python, geometric means."""
import json
import math
import sys

rows = {}
for path in sys.argv[1:]:
    with open(path) as f:
        for result in json.load(f)["results"]:
            language, program = result["command"].split(":", 1)
            rows.setdefault(program, {})[language] = result["median"]

print("%-12s %10s %10s %10s %12s %12s" % ("program", "ostrel s", "lua s", "python s", "ostrel/lua", "ostrel/py"))
ratios_lua, ratios_py = [], []
for program in sorted(rows):
    r = rows[program]
    o = r.get("ostrel")
    line = "%-12s %10s %10.3f %10.3f" % (program, "%.3f" % o if o else "-", r["lua"], r["python"])
    if o:
        ratios_lua.append(o / r["lua"])
        ratios_py.append(o / r["python"])
        line += " %12.2f %12.2f" % (ratios_lua[-1], ratios_py[-1])
    print(line)
if ratios_lua:
    geo = lambda xs: math.exp(sum(map(math.log, xs)) / len(xs))
    print("geometric mean (below 1 is faster): ostrel/lua %.2f, ostrel/python %.2f" % (geo(ratios_lua), geo(ratios_py)))
