procedure P;
begin
  Exit(1); // expect error: 3:7: Invalid number of parameters
end;
begin
end.
