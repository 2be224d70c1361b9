var
  i, j: Integer;
begin
  j := i[1];
end.
// expect error: 4:9: Semicolon (';') expected
