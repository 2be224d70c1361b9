class P:
    __slots__ = ("x", "y", "vx", "vy")
p = P()
p.x, p.y, p.vx, p.vy = 0, 0, 1, 2
for i in range(10000000):
    p.x += p.vx
    p.y += p.vy
    if p.x > 1000:
        p.vx = -1
    elif p.x < 0:
        p.vx = 1
    if p.y > 1000:
        p.vy = -2
    elif p.y < 0:
        p.vy = 2
print(p.x, p.y)
