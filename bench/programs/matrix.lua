-- Multiplies square matrices held as tables of tables of integers.
local function newMatrix(n, seed)
  local m = {}
  for i = 0, n - 1 do
    local row = {}
    for j = 0, n - 1 do
      row[j + 1] = (i * j + seed) % 10
    end
    m[i + 1] = row
  end
  return m
end

local function multiply(a, b, n)
  local c = {}
  for i = 1, n do
    c[i] = {}
    for j = 1, n do
      local s = 0
      for k = 1, n do
        s = s + a[i][k] * b[k][j]
      end
      c[i][j] = s
    end
  end
  return c
end

local n = 200
local a, b = newMatrix(n, 1), newMatrix(n, 2)
local c = multiply(a, b, n)
local trace, sum = 0, 0
for i = 1, n do
  trace = trace + c[i][i]
  for j = 1, n do
    sum = (sum + c[i][j]) % 1000003
  end
end
print(trace, sum)
