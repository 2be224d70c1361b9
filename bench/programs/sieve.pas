program Sieve;
const
  N = 2000000;
var
  composite: array of Boolean;
  i, j, count: Integer;
begin
  SetLength(composite, N + 1);
  count := 0;
  for i := 2 to N do
    if not composite[i] then
    begin
      count := count + 1;
      j := i * 2;
      while j <= N do
      begin
        composite[j] := True;
        j := j + i;
      end;
    end;
  WriteLn(IntToStr(count));
end.
