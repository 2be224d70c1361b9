begin
  raise 5; // expect error: 2:9: Class type expected
end.
