program Nested;
{ A walker on a 1000 x 1000 torus: nested records and a static array inside a record, updated in a
  loop. }
type
  TVec = record
    x, y: Integer;
  end;
  TWalker = record
    pos, vel: TVec;
    hist: array[0..7] of Integer;
    turns: Integer;
  end;
var
  w: TWalker;
  i, k, sum: Integer;
begin
  w.pos.x := 0;
  w.pos.y := 0;
  w.vel.x := 3;
  w.vel.y := 5;
  w.turns := 0;
  for k := 0 to 7 do
    w.hist[k] := 0;
  for i := 1 to 3000000 do
  begin
    w.pos.x := (w.pos.x + w.vel.x) mod 1000;
    w.pos.y := (w.pos.y + w.vel.y) mod 1000;
    k := (w.pos.x + w.pos.y) mod 8;
    w.hist[k] := w.hist[k] + 1;
    if w.hist[k] mod 1000 = 0 then
    begin
      w.vel.x := w.vel.y mod 7 + 1;
      w.vel.y := w.vel.x * 3 mod 11 + 1;
      w.turns := w.turns + 1;
    end;
  end;
  sum := 0;
  for k := 0 to 7 do
    sum := sum + w.hist[k] * (k + 1);
  WriteLn(IntToStr(w.pos.x) + ' ' + IntToStr(w.pos.y) + ' ' + IntToStr(w.turns) + ' ' + IntToStr(sum));
end.
