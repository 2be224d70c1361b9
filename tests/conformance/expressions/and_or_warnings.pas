// A Boolean AND/OR with one constant operand is not folded and gives a warning.
var
  a, b: Boolean;
begin
  b := true;
  a := b and True;      // expect warning: 6:14: "and True" is not needed
  a := b or True;       // expect warning: 7:13: Calculation always evaluates to True
  a := False or b;      // expect warning: 8:8: "False or" is not needed
  a := b and False;     // expect warning: 9:14: Calculation always evaluates to False
  if a then WriteLn('a') else WriteLn('not a'); // expect: not a
end.
