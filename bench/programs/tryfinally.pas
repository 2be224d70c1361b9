program TryFinally;
var
  i, count: Integer;
begin
  count := 0;
  for i := 1 to 3000000 do
  begin
    try
      count := count + (i mod 7);
    finally
      count := count + 1;
    end;
  end;
  WriteLn(IntToStr(count));
end.
