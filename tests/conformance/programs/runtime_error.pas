// An unhandled run-time error ends the run; what was printed before it stays.
var
  zero, x: Integer;
begin
  WriteLn('start'); // expect: start
  zero := 0;
  x := 5 div zero;
  WriteLn('never');
end.
// expect runtime error: divide by Zero
