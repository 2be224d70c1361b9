"""Reads hyperfine JSON exports and prints medians, ratios against Lua and Python, geometric means.

With --memory FILE (lines "language:program kB", the peak resident memory of one run) it also
prints each side's peak memory and ours against Lua's.
Usage: report.py [--memory FILE] export.json ...
"""
import json
import math
import sys

args = sys.argv[1:]
memory = {}
if args[:1] == ["--memory"]:
    with open(args[1]) as f:
        for line in f:
            name, kb = line.split()
            language, program = name.split(":", 1)
            memory.setdefault(program, {})[language] = int(kb)
    args = args[2:]

rows = {}
for path in args:
    with open(path) as f:
        for result in json.load(f)["results"]:
            language, program = result["command"].split(":", 1)
            rows.setdefault(program, {})[language] = result["median"]


def cell(value, form, width):
    return ("%" + form) % value if value is not None else "-".rjust(width)


print("%-12s %10s %10s %10s %12s %12s %10s %10s %10s %12s" % (
    "program", "ostrel s", "lua s", "python s", "ostrel/lua", "ostrel/py",
    "ostrel MB", "lua MB", "python MB", "mem o/lua"))
ratios_lua, ratios_py, memory_ratios = [], [], []
for program in sorted(rows):
    r = rows[program]
    o = r.get("ostrel")
    lua_ratio = py_ratio = None
    if o:
        lua_ratio, py_ratio = o / r["lua"], o / r["python"]
        ratios_lua.append(lua_ratio)
        ratios_py.append(py_ratio)
    m = memory.get(program, {})
    mb = {language: kb / 1024 for language, kb in m.items()}
    memory_ratio = None
    if "ostrel" in m and "lua" in m:
        memory_ratio = m["ostrel"] / m["lua"]
        memory_ratios.append((memory_ratio, program))
    print("%-12s %10s %10.3f %10.3f %12s %12s %10s %10s %10s %12s" % (
        program, cell(o, "10.3f", 10), r["lua"], r["python"],
        cell(lua_ratio, "12.2f", 12), cell(py_ratio, "12.2f", 12),
        cell(mb.get("ostrel"), "10.1f", 10), cell(mb.get("lua"), "10.1f", 10),
        cell(mb.get("python"), "10.1f", 10), cell(memory_ratio, "12.2f", 12)))
if ratios_lua:
    geo = lambda xs: math.exp(sum(map(math.log, xs)) / len(xs))
    print("geometric mean (below 1 is faster): ostrel/lua %.2f, ostrel/python %.2f" % (geo(ratios_lua), geo(ratios_py)))
if memory_ratios:
    print("peak memory ostrel/lua: highest %.2f (%s)" % max(memory_ratios))
