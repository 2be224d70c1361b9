type
  TBad = 1..'z'; // expect error: 2:13: Type mismatch
begin
end.
