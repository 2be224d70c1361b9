# Takeuchi's function (recursive calls with three parameters), then a step function of two
# values, returning both, called in a loop.
def tak(x, y, z):
    if y < x:
        return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
    return z


def step(a, b):
    return b, (a + b) % 1000003


a, b = 0, 1
for i in range(3000000):
    a, b = step(a, b)
print(tak(26, 18, 9), a, b)
