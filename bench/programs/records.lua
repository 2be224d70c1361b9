local p = {x = 0, y = 0, vx = 1, vy = 2}
for i = 1, 10000000 do
  p.x = p.x + p.vx
  p.y = p.y + p.vy
  if p.x > 1000 then p.vx = -1 elseif p.x < 0 then p.vx = 1 end
  if p.y > 1000 then p.vy = -2 elseif p.y < 0 then p.vy = 2 end
end
print(p.x, p.y)
