count = 0
for i in range(3000000):
    try:
        count += (i + 1) % 7
    finally:
        count += 1
print(count)
