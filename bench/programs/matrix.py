# Multiplies square matrices held as lists of lists of integers.
def new_matrix(n, seed):
    return [[(i * j + seed) % 10 for j in range(n)] for i in range(n)]


def multiply(a, b, n):
    c = []
    for i in range(n):
        row = []
        for j in range(n):
            s = 0
            for k in range(n):
                s += a[i][k] * b[k][j]
            row.append(s)
        c.append(row)
    return c


n = 200
a, b = new_matrix(n, 1), new_matrix(n, 2)
c = multiply(a, b, n)
trace = total = 0
for i in range(n):
    trace += c[i][i]
    for j in range(n):
        total = (total + c[i][j]) % 1000003
print(trace, total)
