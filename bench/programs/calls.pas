program Calls;
{ Takeuchi's function (recursive calls with three value parameters), then a procedure with two var
  parameters called in a loop. }

function Tak(x, y, z: Integer): Integer;
begin
  if y < x then
    Result := Tak(Tak(x - 1, y, z), Tak(y - 1, z, x), Tak(z - 1, x, y))
  else
    Result := z;
end;

procedure Step(var a, b: Integer);
var
  t: Integer;
begin
  t := (a + b) mod 1000003;
  a := b;
  b := t;
end;

var
  i, a, b: Integer;
begin
  a := 0;
  b := 1;
  for i := 1 to 3000000 do
    Step(a, b);
  WriteLn(IntToStr(Tak(26, 18, 9)) + ' ' + IntToStr(a) + ' ' + IntToStr(b));
end.
