label inside;
var
  i: Integer;
begin
  goto inside;
  while i < 3 do
  begin
inside:
    i := i + 1;
  end;
end.
// expect error: 5:3: Invalid jump
