var
  i: Integer;
begin
  while i < 1 i := 2;
end.
// expect error: 4:15: 'DO' expected
