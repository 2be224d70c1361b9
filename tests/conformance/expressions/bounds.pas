// Low and High of ordinal types, their values and static arrays give the type's own bounds; of
// dynamic arrays and strings they are worked out when the script runs.
type
  TLevel = (lvLow, lvMid, lvTop);
  TPercent = 0..100;
  TLetter = 'a'..'z';
var
  l: TLevel;
  b: Boolean;
  c: Char;
  sa: array[3..7] of Integer;
  da: array of Integer;
  p: TPercent;
  ch: TLetter;
begin
  l := lvMid;
  WriteLn(IntToStr(Ord(High(l))) + ' ' + IntToStr(Ord(Low(l)))); // expect: 2 0
  WriteLn(IntToStr(Ord(High(TLevel)))); // expect: 2
  l := High(TLevel);
  if l = lvTop then WriteLn('top'); // expect: top
  b := High(Boolean);
  if b then WriteLn('true'); // expect: true
  WriteLn(IntToStr(Ord(High(b)))); // expect: 1
  WriteLn(IntToStr(Ord(High(c))) + ' ' + IntToStr(Ord(Low(Char)))); // expect: 255 0
  WriteLn(IntToStr(High(Byte)) + ' ' + IntToStr(Low(ShortInt)) + ' ' + IntToStr(High(SmallInt))); // expect: 255 -128 32767
  WriteLn(IntToStr(High(Integer)) + ' ' + IntToStr(Low(Integer))); // expect: 2147483647 -2147483648
  WriteLn(IntToStr(High(Cardinal)) + ' ' + IntToStr(High(Word))); // expect: 4294967295 65535
  WriteLn(IntToStr(High(Int64)) + ' ' + IntToStr(Low(Int64))); // expect: 9223372036854775807 -9223372036854775808
  WriteLn(IntToStr(Low(sa)) + '..' + IntToStr(High(sa))); // expect: 3..7
  SetArrayLength(da, 4);
  WriteLn(IntToStr(Low(da)) + '..' + IntToStr(High(da))); // expect: 0..3
  WriteLn(IntToStr(Low(TPercent)) + '..' + IntToStr(High(p))); // expect: 0..100
  p := 42;
  WriteLn(IntToStr(p + 1)); // expect: 43
  ch := High(TLetter);
  WriteLn(ch + Low(ch)); // expect: za
end.
