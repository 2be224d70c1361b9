# Builds a text piece by piece, then takes its first words apart with find and slicing.
s = ""
for i in range(1, 20001):
    s = s + "w" + str(i) + ","
count, rest = 0, s[:60000]
p = rest.find(",")
while p >= 0:
    word = rest[:p]
    if len(word) > 4:
        count += 1
    rest = rest[p + 1:]
    p = rest.find(",")
print(len(s), count)
