// For loops: end values, zero-trip loops, downto, a bound evaluated on every pass, break and
// continue, and every integer-like loop variable type.
type
  TColor = (Red, Green, Blue);
var
  i, n, count: Integer;
  b: Byte;
  w: Int64;
  c: TColor;
  s: string;
begin
  count := 0;
  for i := 1 to 0 do count := count + 1;
  WriteLn(IntToStr(count) + ' ' + IntToStr(i)); // expect: 0 1

  for i := 1 to 3 do count := count + 1;
  WriteLn(IntToStr(count) + ' ' + IntToStr(i)); // expect: 3 4

  s := '';
  for i := 3 downto 1 do s := s + IntToStr(i);
  WriteLn(s + ' ' + IntToStr(i)); // expect: 321 0

  count := 0;
  for i := 5 downto 6 do count := count + 1;
  WriteLn(IntToStr(count) + ' ' + IntToStr(i)); // expect: 0 5

  // The bound is read again before every pass.
  n := 5;
  count := 0;
  for i := 1 to n do
  begin
    n := n - 1;
    count := count + 1;
  end;
  WriteLn(IntToStr(count) + ' ' + IntToStr(n)); // expect: 3 2

  s := '';
  for i := 1 to 10 do
  begin
    if i = 7 then break;
    if i mod 2 = 0 then continue;
    s := s + IntToStr(i);
  end;
  WriteLn(s + ' ' + IntToStr(i)); // expect: 135 7

  count := 0;
  for b := 250 to 254 do count := count + b;
  WriteLn(IntToStr(count)); // expect: 1260

  w := 0;
  for i := 1 to 3 do
    for n := i to 3 do
      w := w + 1;
  WriteLn(IntToStr(w)); // expect: 6

  count := 0;
  for c := Red to Blue do count := count + Ord(c);
  WriteLn(IntToStr(count)); // expect: 3

  for w := 4294967296 to 4294967298 do ;
  WriteLn(IntToStr(w)); // expect: 4294967299
end.
