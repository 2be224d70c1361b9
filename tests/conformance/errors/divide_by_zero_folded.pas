var
  i: Integer;
begin
  i := 1 div 0;
end.
// expect error: 4:15: Divide by Zero
