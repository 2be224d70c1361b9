// The bench program's record updates at a small size: record fields read and written in
// expressions and conditions.
type
  TParticle = record
    x, y, vx, vy: Integer;
  end;
var
  p: TParticle;
  i: Integer;
begin
  p.x := 0; p.y := 0; p.vx := 1; p.vy := 2;
  for i := 1 to 5000 do
  begin
    p.x := p.x + p.vx;
    p.y := p.y + p.vy;
    if p.x > 1000 then p.vx := -1 else if p.x < 0 then p.vx := 1;
    if p.y > 1000 then p.vy := -2 else if p.y < 0 then p.vy := 2;
  end;
  WriteLn(IntToStr(p.x) + ' ' + IntToStr(p.y)); // expect: 992 36
end.
