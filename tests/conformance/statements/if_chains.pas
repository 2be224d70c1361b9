// If, else and else-if chains, nested ifs (an else belongs to the nearest then), conditions of
// every comparison kind.
function Grade(n: Integer): string;
begin
  if n >= 90 then
    Result := 'A'
  else if n >= 70 then
    Result := 'B'
  else if n > 50 then
    Result := 'C'
  else
    Result := 'F';
end;

var
  i: Integer;
  s: string;
begin
  WriteLn(Grade(95) + Grade(90) + Grade(89) + Grade(70) + Grade(51) + Grade(50)); // expect: AABBCF
  i := 3;
  if i > 1 then
    if i > 5 then WriteLn('big') else WriteLn('middle'); // expect: middle
  if i < 0 then WriteLn('negative');
  if i <> 3 then WriteLn('wrong') else WriteLn('three'); // expect: three
  s := 'abc';
  if s = 'abc' then WriteLn('equal'); // expect: equal
  if s < 'abd' then WriteLn('less'); // expect: less
  if (i = 3) and (s <> '') then WriteLn('both'); // expect: both
  if (i = 4) or (s = 'abc') then WriteLn('either'); // expect: either
  if not (i = 4) then WriteLn('not'); // expect: not
  if i = 3 then begin end else WriteLn('empty then');
  begin
    WriteLn('block'); // expect: block
  end;
end.
