procedure Nothing;
begin
end;

var
  i: Integer;
begin
  i := Nothing;
end.
// expect error: 8:8: No result
