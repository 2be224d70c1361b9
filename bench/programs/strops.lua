-- Builds a line of fields, rewrites its separators with find and sub, then cuts the fields out
-- again with sub, many times over.
local total, longFields = 0, 0
for pass = 1, 3000 do
  local s = ""
  for i = 1, 150 do
    s = s .. "item" .. (i * pass) .. ";"
  end
  local p = string.find(s, ";", 1, true)
  while p do
    s = string.sub(s, 1, p - 1) .. ", " .. string.sub(s, p + 1)
    p = string.find(s, ";", 1, true)
  end
  total = total + #s
  p = string.find(s, ", ", 1, true)
  while p do
    local field = string.sub(s, 1, p - 1)
    if #field > 7 then
      longFields = longFields + 1
    end
    s = string.sub(s, p + 2)
    p = string.find(s, ", ", 1, true)
  end
end
print(total, longFields)
