-- Builds a text piece by piece, then takes its first words apart with find and sub.
local s = ""
for i = 1, 20000 do s = s .. "w" .. i .. "," end
local count, rest = 0, string.sub(s, 1, 60000)
local p = string.find(rest, ",", 1, true)
while p do
  local word = string.sub(rest, 1, p - 1)
  if #word > 4 then count = count + 1 end
  rest = string.sub(rest, p + 1)
  p = string.find(rest, ",", 1, true)
end
print(#s, count)
