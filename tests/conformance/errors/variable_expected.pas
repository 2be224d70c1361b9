procedure Bump(var n: Integer);
begin
  n := n + 1;
end;

begin
  Bump(5);
end.
// expect error: 7:8: Variable Expected
