-- Takeuchi's function (recursive calls with three parameters), then a step function of two
-- values, returning both, called in a loop.
local function tak(x, y, z)
  if y < x then
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
  end
  return z
end

local function step(a, b)
  return b, (a + b) % 1000003
end

local a, b = 0, 1
for i = 1, 3000000 do
  a, b = step(a, b)
end
print(tak(26, 18, 9), a, b)
