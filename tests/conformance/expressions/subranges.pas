// Subrange types are ordinal types of their base type: integers, characters or an enumeration's
// values; Low and High give their bounds; values are not checked against them.
type
  TPercent = 0..100;
  TLetter = 'a'..'z';
  TColour = (cRed, cGreen, cBlue, cWhite);
  TPrimary = cRed..cBlue;
  TDigits = set of 0..9;
  TSmall = set of 'a'..'f';
const
  Lo = -5;
  Hi = 5;
type
  TAround = Lo..Hi;
var
  p: TPercent;
  l: TLetter;
  c: TPrimary;
  digits: TDigits;
  small: TSmall;
  a: TAround;
  r: record
    Part: TPercent;
  end;
  arr: array of TPercent;
  i: Integer;
begin
  p := 40;
  i := p * 2;
  WriteLn(IntToStr(i) + ' ' + IntToStr(High(TPercent) - p)); // expect: 80 60
  l := 'q';
  WriteLn(l + UpperCase(l)); // expect: qQ
  c := cGreen;
  if c = cGreen then WriteLn('green'); // expect: green
  WriteLn(IntToStr(Ord(High(TPrimary))) + ' ' + IntToStr(Ord(High(TColour)))); // expect: 2 3
  digits := [1, 3, 9];
  if 3 in digits then WriteLn('three'); // expect: three
  small := ['a', 'f'];
  if 'f' in small then WriteLn('f'); // expect: f
  WriteLn(IntToStr(Low(a)) + '..' + IntToStr(High(a))); // expect: -5..5
  WriteLn(IntToStr(High(r.Part))); // expect: 100
  SetArrayLength(arr, 1);
  WriteLn(IntToStr(High(arr[0]))); // expect: 100
  for p := Low(TPercent) to 2 do WriteLn(IntToStr(p));
  // expect: 0
  // expect: 1
  // expect: 2
end.
