# A list of records (objects with slots) updated field by field in passes over it.
class Item:
    __slots__ = ("id", "value", "hits")

    def __init__(self, id, value):
        self.id, self.value, self.hits = id, value, 0


n = 1000
items = [Item(i, (i * 7919) % 1000) for i in range(n)]
for pass_ in range(1, 5001):
    for i in range(n):
        items[i].value = (items[i].value * 31 + items[i].id + pass_) % 1000
        if items[i].value > 500:
            items[i].hits += 1
total = 0
for i in range(n):
    total += items[i].hits + items[i].value
print(total, items[n - 1].hits)
