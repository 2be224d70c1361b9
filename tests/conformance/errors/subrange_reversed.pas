type
  TBad = 10..1; // expect error: 2:14: Type mismatch
begin
end.
