"""Writes one large program in our dialect, Lua and Python (the same routines and statements), for
measuring compile speed: gen_program.py ROUTINES OUTPUT_STEM makes STEM.pas, STEM.lua and STEM.py.

Each routine has parameters, locals, arithmetic, a loop, a condition, string building and a call of
the routine before it; the main part calls the last routine once and prints its result, so every
language must also run what it compiled."""
import sys

routines, stem = int(sys.argv[1]), sys.argv[2]

pas = ["program Big;", ""]
lua = []
py = []
for i in range(routines):
    call = f"F{i - 1}(a + 1, b)" if i else "a + b"
    pas += [
        f"function F{i}(a, b: Integer): Integer;",
        "var",
        "  i, total: Integer;",
        "  s: string;",
        "begin",
        "  total := a * 3 + b div 2 + 7;",
        "  s := '';",
        "  for i := 1 to 3 do",
        "  begin",
        "    if (total mod 2 = 0) and (i > 1) then",
        "      total := total + i * 2",
        "    else",
        "      total := total - i;",
        "    s := s + IntToStr(i);",
        "  end;",
        f"  Result := total + Length(s) + ({call}) mod 1000;",
        "end;",
        "",
    ]
    lua += [
        f"function F{i}(a, b)",
        "  local total = a * 3 + b // 2 + 7",
        "  local s = ''",
        "  for i = 1, 3 do",
        "    if total % 2 == 0 and i > 1 then",
        "      total = total + i * 2",
        "    else",
        "      total = total - i",
        "    end",
        "    s = s .. tostring(i)",
        "  end",
        f"  return total + #s + ({call}) % 1000",
        "end",
        "",
    ]
    py += [
        f"def F{i}(a, b):",
        "    total = a * 3 + b // 2 + 7",
        "    s = ''",
        "    for i in range(1, 4):",
        "        if total % 2 == 0 and i > 1:",
        "            total = total + i * 2",
        "        else:",
        "            total = total - i",
        "        s = s + str(i)",
        f"    return total + len(s) + ({call}) % 1000",
        "",
    ]
last = routines - 1
pas += ["begin", f"  WriteLn(IntToStr(F{last}(1, 2)));", "end."]
lua += [f"print(F{last}(1, 2))"]
py += ["import sys", "sys.setrecursionlimit(100000)", f"print(F{last}(1, 2))"]

for ext, lines in (("pas", pas), ("lua", lua), ("py", py)):
    with open(f"{stem}.{ext}", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
