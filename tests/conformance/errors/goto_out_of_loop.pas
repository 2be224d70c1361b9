label outside;
var
  i: Integer;
begin
  for i := 1 to 3 do
    if i = 2 then goto outside;
outside:
  i := 0;
end.
// expect error: 6:19: Invalid jump
