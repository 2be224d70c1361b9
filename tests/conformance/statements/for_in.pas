// for x in c do: dynamic and static arrays, strings (their characters) and sets; the collection
// is read once; break and continue work as in the other loops.
type
  TDay = (Mon, Tue, Wed, Thu, Fri);
var
  a: array of Integer;
  sa: array[1..3] of string;
  i, sum: Integer;
  s, t: string;
  w: WideString;
  c: Char;
  wc: WideChar;
  d: TDay;
  days: set of TDay;
  chars: set of Char;
begin
  SetArrayLength(a, 4);
  for i := 0 to 3 do a[i] := (i + 1) * 10;
  sum := 0;
  for i in a do sum := sum + i;
  WriteLn(IntToStr(sum)); // expect: 100
  sa[1] := 'x';
  sa[2] := 'y';
  sa[3] := 'z';
  t := '';
  for s in sa do t := t + s;
  WriteLn(t); // expect: xyz
  t := '';
  for c in 'hello' do t := c + t;
  WriteLn(t); // expect: olleh
  w := 'wide';
  t := '';
  for wc in w do t := t + wc + '.';
  WriteLn(t); // expect: w.i.d.e.
  days := [Tue, Thu, Fri];
  sum := 0;
  for d in days do sum := sum + Ord(d);
  WriteLn(IntToStr(sum)); // expect: 8
  chars := ['c', 'a', 'e'];
  t := '';
  for c in chars do
  begin
    if c = 'e' then break;
    t := t + c;
  end;
  WriteLn(t); // expect: ac
  sum := 0;
  for i in a do
  begin
    if i = 20 then continue;
    sum := sum + i;
    SetArrayLength(a, 0);  // the loop goes on over the array it started with
  end;
  WriteLn(IntToStr(sum)); // expect: 80
  t := '';
  for c in '' do t := t + c;
  WriteLn('[' + t + ']'); // expect: []
end.
