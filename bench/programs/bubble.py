n = 5000
a = []
seed = 42
for i in range(n):
    seed = (seed * 1103515245 + 12345) % 2147483648
    a.append(seed % 100000)
for i in range(n - 1, 0, -1):
    for j in range(i):
        if a[j] > a[j + 1]:
            a[j], a[j + 1] = a[j + 1], a[j]
print(a[0], a[n - 1])
