-- A walker on a 1000 x 1000 torus: nested tables and an array inside a table, updated in a loop.
local w = {pos = {x = 0, y = 0}, vel = {x = 3, y = 5}, hist = {}, turns = 0}
for k = 0, 7 do
  w.hist[k] = 0
end
for i = 1, 3000000 do
  w.pos.x = (w.pos.x + w.vel.x) % 1000
  w.pos.y = (w.pos.y + w.vel.y) % 1000
  local k = (w.pos.x + w.pos.y) % 8
  w.hist[k] = w.hist[k] + 1
  if w.hist[k] % 1000 == 0 then
    w.vel.x = w.vel.y % 7 + 1
    w.vel.y = w.vel.x * 3 % 11 + 1
    w.turns = w.turns + 1
  end
end
local sum = 0
for k = 0, 7 do
  sum = sum + w.hist[k] * (k + 1)
end
print(w.pos.x, w.pos.y, w.turns, sum)
