// The bench program's sieve at a small size: a dynamic array of Booleans, SetLength, nested loops.
const
  N = 1000;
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
  WriteLn(IntToStr(count) + ' ' + IntToStr(Length(composite))); // expect: 168 1001
end.
