begin
  if 'a' < 'b' then WriteLn('x');
end.
// expect error: 2:16: Type mismatch
