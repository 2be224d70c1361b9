local n = 5000
local a = {}
local seed = 42
for i = 1, n do seed = (seed * 1103515245 + 12345) % 2147483648; a[i] = seed % 100000 end
for i = n, 2, -1 do
  for j = 1, i - 1 do
    if a[j] > a[j + 1] then a[j], a[j + 1] = a[j + 1], a[j] end
  end
end
print(a[1], a[n])
