var
  i: Integer;
begin
  i := 1;
  if i = 1 then
    break;
end.
// expect error: 6:5: Not in a loop
