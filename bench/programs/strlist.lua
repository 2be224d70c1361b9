-- A list of generated keys, sorted, then searched by bisection: for where a key is or would go,
-- and for the index of a key that is there.
local keys = {}
for i = 1, 50000 do
  keys[#keys + 1] = "key" .. (i * 7919 % 100003)
end
table.sort(keys)

-- The first (0-based) position whose key is not below s, and whether it holds s.
local function find(list, s)
  local lo, hi = 1, #list
  while lo <= hi do
    local mid = (lo + hi) // 2
    if list[mid] < s then lo = mid + 1 else hi = mid - 1 end
  end
  return list[lo] == s, lo - 1
end

local function indexOf(list, s)
  local there, index = find(list, s)
  if there then return index end
  return -1
end

local found, sum = 0, 0
for i = 1, 150000 do
  local there, index = find(keys, "key" .. (i * 31 % 100003))
  if there then
    found = found + 1
    sum = (sum + index) % 1000003
  end
end
local missing = 0
for i = 1, 50000 do
  local index = indexOf(keys, "key" .. (i * 13 % 100003))
  if index < 0 then
    missing = missing + 1
  else
    sum = (sum + index) % 1000003
  end
end
print(keys[1], keys[#keys], found, missing, sum)
