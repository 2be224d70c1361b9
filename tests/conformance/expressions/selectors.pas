// Selectors: static arrays with a low bound, dynamic arrays, records, records in arrays in
// records (deep selectors through pointer temporaries), computed indexes, and sets.
type
  TInner = record
    Values: array[1..3] of Integer;
    Tag: string;
  end;
  TOuter = record
    Items: array of TInner;
    Count: Integer;
  end;
  TDigits = set of Byte;
var
  a: array[1..3] of Integer;
  z: array[0..2] of string;
  d: array of Integer;
  o: TOuter;
  i, j, sum: Integer;
  ds: TDigits;
begin
  a[1] := 10; a[2] := 20; a[3] := 30;
  i := 2;
  WriteLn(IntToStr(a[1]) + ' ' + IntToStr(a[i]) + ' ' + IntToStr(a[i + 1])); // expect: 10 20 30
  z[0] := 'zero'; z[2] := 'two';
  WriteLn(z[0] + z[1] + z[2]); // expect: zerotwo
  SetArrayLength(d, 4);
  for i := 0 to 3 do d[i] := i * i;
  WriteLn(IntToStr(GetArrayLength(d)) + ' ' + IntToStr(d[3])); // expect: 4 9

  o.Count := 2;
  SetArrayLength(o.Items, o.Count);
  for i := 0 to o.Count - 1 do
  begin
    o.Items[i].Tag := 'item' + IntToStr(i);
    for j := 1 to 3 do
      o.Items[i].Values[j] := i * 10 + j;
  end;
  sum := 0;
  for i := 0 to 1 do
    for j := 1 to 3 do
      sum := sum + o.Items[i].Values[j];
  WriteLn(o.Items[1].Tag + ' ' + IntToStr(o.Items[1].Values[3]) + ' ' + IntToStr(sum)); // expect: item1 13 42
  i := 1;
  o.Items[i].Values[i + 1] := o.Items[i - 1].Values[i] * 100;
  WriteLn(IntToStr(o.Items[1].Values[2])); // expect: 100

  ds := [1, 3, 5];
  i := 3;
  if i in ds then WriteLn('in'); // expect: in
  if not (4 in ds) then WriteLn('not in'); // expect: not in
end.
