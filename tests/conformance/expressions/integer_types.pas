// Integer types: results take the left operand's type and wrap in its width, the same way when
// folded at compile time and when computed at run time.
var
  b: Byte;
  si: ShortInt;
  w: Word;
  sm: SmallInt;
  lw: Cardinal;
  i: Integer;
  i64: Int64;
begin
  b := 200;
  i := b + 100;
  WriteLn(IntToStr(i) + ' ' + IntToStr(Byte(200) + 100)); // expect: 44 44
  b := b + 100;
  WriteLn(IntToStr(b)); // expect: 44
  b := 0;
  b := b - 1;
  WriteLn(IntToStr(b)); // expect: 255
  si := 127;
  si := si + 1;
  WriteLn(IntToStr(si) + ' ' + IntToStr(ShortInt(127) + 1)); // expect: -128 -128
  w := 65535;
  w := w + 1;
  WriteLn(IntToStr(w) + ' ' + IntToStr(Word(ShortInt(-1)))); // expect: 0 65535
  sm := -32768;
  sm := sm - 1;
  WriteLn(IntToStr(sm)); // expect: 32767
  lw := 4294967295;
  lw := lw + 1;
  WriteLn(IntToStr(lw)); // expect: 0
  i := 2147483647;
  i := i + 1;
  WriteLn(IntToStr(i)); // expect: -2147483648
  i64 := 4294967296;
  i64 := i64 * 3 + 1;
  WriteLn(IntToStr(i64)); // expect: 12884901889
  i64 := 9223372036854775807;
  i64 := i64 + 1;
  WriteLn(IntToStr(i64)); // expect: -9223372036854775808
  i := 300;
  WriteLn(IntToStr(Byte(i)) + ' ' + IntToStr(Byte(300))); // expect: 44 44
  WriteLn(IntToStr(Ord('A')) + ' ' + Chr(66) + ' ' + IntToStr(Ord(True))); // expect: 65 B 1
  i := 65;
  WriteLn(Chr(i) + IntToStr(Ord(Chr(i + 1)))); // expect: A66
  i := 5;
  WriteLn(IntToStr(Succ(i)) + ' ' + IntToStr(Pred(i))); // expect: 6 4
end.
