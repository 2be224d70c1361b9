# A list of generated keys, sorted, then searched by bisection: for where a key is or would go,
# and for the index of a key that is there.
from bisect import bisect_left

keys = []
for i in range(1, 50001):
    keys.append("key" + str(i * 7919 % 100003))
keys.sort()


def index_of(keys, s):
    index = bisect_left(keys, s)
    return index if index < len(keys) and keys[index] == s else -1


found = total = 0
for i in range(1, 150001):
    s = "key" + str(i * 31 % 100003)
    index = bisect_left(keys, s)
    if index < len(keys) and keys[index] == s:
        found += 1
        total = (total + index) % 1000003
missing = 0
for i in range(1, 50001):
    index = index_of(keys, "key" + str(i * 13 % 100003))
    if index < 0:
        missing += 1
    else:
        total = (total + index) % 1000003
print(keys[0], keys[-1], found, missing, total)
