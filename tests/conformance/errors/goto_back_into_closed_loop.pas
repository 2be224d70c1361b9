// A backward goto into a loop that closed before the goto was read must be refused like a
// forward one: every goto is checked against every recorded range when the routine ends.
label inside;
var
  i: Integer;
begin
  while i < 3 do
  begin
inside:
    i := i + 1;
  end;
  goto inside;
end.
// expect error: 12:3: Invalid jump
