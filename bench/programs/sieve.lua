local n, count = 2000000, 0
local composite = {}
for i = 2, n do composite[i] = false end
for i = 2, n do
  if not composite[i] then
    count = count + 1
    for j = i * 2, n, i do composite[j] = true end
  end
end
print(count)
