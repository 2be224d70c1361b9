-- A protected call per iteration stands for try/finally.
local count = 0
local function body(i) count = count + (i % 7) end
for i = 1, 3000000 do
  local ok = pcall(body, i)
  if ok then count = count + 1 end
end
print(count)
