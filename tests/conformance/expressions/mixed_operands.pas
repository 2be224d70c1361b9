// Operands of different integer types: the right operand is widened by its own type (signed
// types sign-extended, unsigned ones zero-extended) and the result takes the left operand's type
// and width. Both operands are variables, so every result is computed at run time.
var
  vByte: Byte;
  vShortInt: ShortInt;
  vWord: Word;
  vSmallInt: SmallInt;
  vInteger: Integer;
  vCardinal: Cardinal;
  vInt64: Int64;
  i: Integer;
  c: Cardinal;
  i64: Int64;
  k: Integer;
begin
  vByte := 200;
  vShortInt := -100;
  vWord := 65000;
  vSmallInt := -32000;
  vInteger := 1003;
  vCardinal := 4000000000;
  vInt64 := 10000000000;
  i := vInteger + vShortInt;
  WriteLn(IntToStr(i)); // expect: 903
  i := vInteger * vShortInt;
  WriteLn(IntToStr(i)); // expect: -100300
  i := vInteger div vShortInt;
  WriteLn(IntToStr(i)); // expect: -10
  i := vInteger mod vByte;
  WriteLn(IntToStr(i)); // expect: 3
  i := vInteger - vWord;
  WriteLn(IntToStr(i)); // expect: -63997
  i := vInteger and vSmallInt;
  WriteLn(IntToStr(i)); // expect: 768
  i := vInteger or vShortInt;
  WriteLn(IntToStr(i)); // expect: -1
  i := vInteger shl vByte; // a variable count is taken modulo 32: 200 is 8
  WriteLn(IntToStr(i)); // expect: 256768
  c := vCardinal + vByte;
  WriteLn(IntToStr(c)); // expect: 4000000200
  c := vCardinal - vWord;
  WriteLn(IntToStr(c)); // expect: 3999935000
  i64 := vInt64 + vInteger;
  WriteLn(IntToStr(i64)); // expect: 10000001003
  i64 := vInt64 * vShortInt;
  WriteLn(IntToStr(i64)); // expect: -1000000000000
  i64 := vInt64 div vByte;
  WriteLn(IntToStr(i64)); // expect: 50000000
  i64 := vInt64 - vCardinal;
  WriteLn(IntToStr(i64)); // expect: 6000000000
  i64 := vInt64 mod vWord;
  WriteLn(IntToStr(i64)); // expect: 10000
  i64 := vInt64 xor vSmallInt;
  WriteLn(IntToStr(i64)); // expect: -9999980800
  // Accumulating in a loop, as a sum of a narrower counter into a wider total.
  i64 := 0;
  for k := 1 to 1000 do
    i64 := i64 + k;
  WriteLn(IntToStr(i64)); // expect: 500500
  i64 := 5;
  i := 0;
  try
    i64 := i64 div i;
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam)); // expect: divide by Zero
  end;
end.
