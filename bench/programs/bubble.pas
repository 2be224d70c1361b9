program Bubble;
const
  N = 5000;
var
  a: array[1..N] of Integer;
  i, j, t: Integer;
  seed: Int64;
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
  WriteLn(IntToStr(a[1]) + ' ' + IntToStr(a[N]));
end.
