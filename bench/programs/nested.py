# A walker on a 1000 x 1000 torus: nested objects and a list inside an object, updated in a loop.
class Point:
    __slots__ = ("x", "y")

    def __init__(self, x, y):
        self.x, self.y = x, y


class Walker:
    __slots__ = ("pos", "vel", "hist", "turns")

    def __init__(self):
        self.pos, self.vel = Point(0, 0), Point(3, 5)
        self.hist = [0] * 8
        self.turns = 0


w = Walker()
for i in range(3000000):
    w.pos.x = (w.pos.x + w.vel.x) % 1000
    w.pos.y = (w.pos.y + w.vel.y) % 1000
    k = (w.pos.x + w.pos.y) % 8
    w.hist[k] += 1
    if w.hist[k] % 1000 == 0:
        w.vel.x = w.vel.y % 7 + 1
        w.vel.y = w.vel.x * 3 % 11 + 1
        w.turns += 1
total = 0
for k in range(8):
    total += w.hist[k] * (k + 1)
print(w.pos.x, w.pos.y, w.turns, total)
