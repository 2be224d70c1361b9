var
  s: set of Char;
  n: Integer;
begin
  n := 1;
  s := s + ['a', n]; // expect error: 6:18: Type mismatch
end.
