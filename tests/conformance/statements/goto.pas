// Goto: forward and backward jumps to labels of the same routine, out of an if branch, and
// labels in routines. (Jumps into or out of loops, case, with and try are errors: errors/.)
label
  again, done;
var
  i: Integer;
  s: string;

function Find(n: Integer): Integer;
label
  found;
begin
  Result := -1;
  if n mod 3 = 0 then goto found;
  exit;
found:
  Result := n div 3;
end;

begin
  i := 0;
  s := '';
again:
  i := i + 1;
  s := s + IntToStr(i);
  if i < 4 then goto again;
  WriteLn(s); // expect: 1234
  if i = 4 then goto done;
  WriteLn('skipped');
done:
  WriteLn(IntToStr(Find(9)) + ' ' + IntToStr(Find(10))); // expect: 3 -1
end.
