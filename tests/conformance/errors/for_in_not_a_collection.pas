var
  i, n: Integer;
begin
  n := 3;
  for i in n do WriteLn('x'); // expect error: 5:9: Type mismatch
end.
