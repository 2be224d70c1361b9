var
  i: Integer;
begin
  if i = 1 i := 2;
end.
// expect error: 4:12: 'THEN' expected
