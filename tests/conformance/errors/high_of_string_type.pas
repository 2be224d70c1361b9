var
  n: Int64;
begin
  n := High(string); // expect error: 4:13: Type mismatch
end.
