// The bench program's bubble sort at a small size: a static array with a low bound of 1, Int64
// arithmetic, swaps through element selectors.
const
  N = 60;
var
  a: array[1..N] of Integer;
  i, j, t: Integer;
  seed: Int64;
  ok: Boolean;
begin
  seed := 42;
  for i := 1 to N do
  begin
    seed := (seed * 1103515245 + 12345) mod 2147483648;
    a[i] := seed mod 100000;
  end;
  for i := N downto 2 do
    for j := 1 to i - 1 do
      if a[j] > a[j + 1] then
      begin
        t := a[j];
        a[j] := a[j + 1];
        a[j + 1] := t;
      end;
  ok := True;
  for i := 1 to N - 1 do
    if a[i] > a[i + 1] then ok := False;
  if ok then WriteLn('sorted'); // expect: sorted
  WriteLn(IntToStr(a[1]) + ' ' + IntToStr(a[N div 2]) + ' ' + IntToStr(a[N])); // expect: 2264 45436 96447
end.
