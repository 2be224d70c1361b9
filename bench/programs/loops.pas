program Loops;
var
  i, j, sum: Integer;
begin
  sum := 0;
  for i := 1 to 3000 do
    for j := 1 to 10000 do
      sum := (sum + i * j) mod 1000003;
  WriteLn(IntToStr(sum));
end.
