var
  i: Integer;
begin
  with i do ;
end.
// expect error: 4:8: Class type expected
