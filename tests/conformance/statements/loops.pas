// While and repeat loops, with break and continue, nested loops, and loops that run zero times.
var
  i, j, n, total: Integer;
  s: string;
begin
  i := 0;
  while i < 5 do
    i := i + 1;
  WriteLn(IntToStr(i)); // expect: 5

  i := 10;
  while i < 5 do
    i := i + 1;
  WriteLn(IntToStr(i)); // expect: 10

  i := 0;
  repeat
    i := i + 2;
  until i >= 7;
  WriteLn(IntToStr(i)); // expect: 8

  i := 100;
  repeat
    i := i + 1;
  until true;
  WriteLn(IntToStr(i)); // expect: 101

  // break leaves the innermost loop only; continue skips to the condition.
  total := 0;
  i := 0;
  while i < 10 do
  begin
    i := i + 1;
    if i mod 2 = 0 then continue;
    j := 0;
    while true do
    begin
      j := j + 1;
      if j > i then break;
      total := total + 1;
    end;
  end;
  WriteLn(IntToStr(total)); // expect: 25

  // continue in repeat goes to the condition, which still ends the loop.
  n := 0;
  i := 0;
  repeat
    i := i + 1;
    if i < 3 then continue;
    n := n + i;
  until i = 5;
  WriteLn(IntToStr(n)); // expect: 12

  i := 0;
  repeat
    i := i + 1;
    if i = 4 then break;
  until false;
  WriteLn(IntToStr(i)); // expect: 4

  s := '';
  i := 0;
  while i < 3 do
  begin
    repeat
      s := s + 'r';
      break;
    until false;
    i := i + 1;
  end;
  WriteLn(s); // expect: rrr
end.
