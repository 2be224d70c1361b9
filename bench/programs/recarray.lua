-- An array of records (tables) updated field by field in passes over it.
local n = 1000
local items = {}
for i = 0, n - 1 do
  items[i + 1] = {id = i, value = (i * 7919) % 1000, hits = 0}
end
for pass = 1, 5000 do
  for i = 1, n do
    items[i].value = (items[i].value * 31 + items[i].id + pass) % 1000
    if items[i].value > 500 then
      items[i].hits = items[i].hits + 1
    end
  end
end
local total = 0
for i = 1, n do
  total = total + items[i].hits + items[i].value
end
print(total, items[n].hits)
