// A Variant loop variable would compile and then always fail at run time: refused when compiled.
var
  v: Variant;
begin
  for v := 1 to 3 do ;
end.
// expect error: 5:7: Type mismatch
