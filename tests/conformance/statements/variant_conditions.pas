// A Variant condition converts to Boolean when it runs: if, while and until accept it.
var
  v: Variant;
  n: Integer;
begin
  v := True;
  if v then WriteLn('if true'); // expect: if true
  v := False;
  if v then WriteLn('no') else WriteLn('if false'); // expect: if false
  v := 'True';
  if v then WriteLn('text true'); // expect: text true
  n := 0;
  v := True;
  while v do
  begin
    n := n + 1;
    v := n < 3;
  end;
  WriteLn(IntToStr(n)); // expect: 3
  repeat
    n := n - 1;
    v := n = 0;
  until v;
  WriteLn(IntToStr(n)); // expect: 0
  v := 'abc';
  if v then WriteLn('never');
end.
// expect runtime error: Exception: Type Mismatch
