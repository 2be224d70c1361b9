# Builds a line of fields, rewrites its separators with find and slicing, then cuts the fields
# out again with slicing, many times over.
total = long_fields = 0
for pass_ in range(1, 3001):
    s = ""
    for i in range(1, 151):
        s = s + "item" + str(i * pass_) + ";"
    p = s.find(";")
    while p >= 0:
        s = s[:p] + ", " + s[p + 1:]
        p = s.find(";")
    total += len(s)
    p = s.find(", ")
    while p >= 0:
        field = s[:p]
        if len(field) > 7:
            long_fields += 1
        s = s[p + 2:]
        p = s.find(", ")
print(total, long_fields)
