var
  i: Integer;
  s: string;
begin
  s := 'x';
  i := s;
end.
// expect error: 6:9: Type mismatch
