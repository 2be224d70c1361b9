// Every integer operator on every integer type gives the same value folded at compile time
// (left: a constant) and computed at run time (left: a variable): the result keeps the left
// operand's type and wraps to its width; shifts work on the value widened to 32 bits (64 for
// Int64) and shift logically.
var
  vByte: Byte;
  vShortInt: ShortInt;
  vWord: Word;
  vSmallInt: SmallInt;
  vInteger: Integer;
  vCardinal: Cardinal;
  vInt64: Int64;
begin
  vByte := 200;
  vShortInt := -100;
  vWord := 65000;
  vSmallInt := -32000;
  vInteger := 2147483000;
  vCardinal := 4294967000;
  vInt64 := 9223372036854775000;
  WriteLn(IntToStr(Byte(200) + 100) + ' ' + IntToStr(vByte + 100)); // expect: 44 44
  WriteLn(IntToStr(Byte(200) - 100) + ' ' + IntToStr(vByte - 100)); // expect: 100 100
  WriteLn(IntToStr(Byte(200) * 100) + ' ' + IntToStr(vByte * 100)); // expect: 32 32
  WriteLn(IntToStr(Byte(200) div 7) + ' ' + IntToStr(vByte div 7)); // expect: 28 28
  WriteLn(IntToStr(Byte(200) mod 7) + ' ' + IntToStr(vByte mod 7)); // expect: 4 4
  WriteLn(IntToStr(Byte(200) shl 3) + ' ' + IntToStr(vByte shl 3)); // expect: 64 64
  WriteLn(IntToStr(Byte(200) shr 3) + ' ' + IntToStr(vByte shr 3)); // expect: 25 25
  WriteLn(IntToStr(Byte(200) and 90) + ' ' + IntToStr(vByte and 90)); // expect: 72 72
  WriteLn(IntToStr(Byte(200) or 90) + ' ' + IntToStr(vByte or 90)); // expect: 218 218
  WriteLn(IntToStr(Byte(200) xor 90) + ' ' + IntToStr(vByte xor 90)); // expect: 146 146
  WriteLn(IntToStr(ShortInt(-100) + 100) + ' ' + IntToStr(vShortInt + 100)); // expect: 0 0
  WriteLn(IntToStr(ShortInt(-100) - 100) + ' ' + IntToStr(vShortInt - 100)); // expect: 56 56
  WriteLn(IntToStr(ShortInt(-100) * 100) + ' ' + IntToStr(vShortInt * 100)); // expect: -16 -16
  WriteLn(IntToStr(ShortInt(-100) div 7) + ' ' + IntToStr(vShortInt div 7)); // expect: -14 -14
  WriteLn(IntToStr(ShortInt(-100) mod 7) + ' ' + IntToStr(vShortInt mod 7)); // expect: -2 -2
  WriteLn(IntToStr(ShortInt(-100) shl 3) + ' ' + IntToStr(vShortInt shl 3)); // expect: -32 -32
  WriteLn(IntToStr(ShortInt(-100) shr 3) + ' ' + IntToStr(vShortInt shr 3)); // expect: -13 -13
  WriteLn(IntToStr(ShortInt(-100) and 90) + ' ' + IntToStr(vShortInt and 90)); // expect: 24 24
  WriteLn(IntToStr(ShortInt(-100) or 90) + ' ' + IntToStr(vShortInt or 90)); // expect: -34 -34
  WriteLn(IntToStr(ShortInt(-100) xor 90) + ' ' + IntToStr(vShortInt xor 90)); // expect: -58 -58
  WriteLn(IntToStr(Word(65000) + 100) + ' ' + IntToStr(vWord + 100)); // expect: 65100 65100
  WriteLn(IntToStr(Word(65000) - 100) + ' ' + IntToStr(vWord - 100)); // expect: 64900 64900
  WriteLn(IntToStr(Word(65000) * 100) + ' ' + IntToStr(vWord * 100)); // expect: 11936 11936
  WriteLn(IntToStr(Word(65000) div 7) + ' ' + IntToStr(vWord div 7)); // expect: 9285 9285
  WriteLn(IntToStr(Word(65000) mod 7) + ' ' + IntToStr(vWord mod 7)); // expect: 5 5
  WriteLn(IntToStr(Word(65000) shl 3) + ' ' + IntToStr(vWord shl 3)); // expect: 61248 61248
  WriteLn(IntToStr(Word(65000) shr 3) + ' ' + IntToStr(vWord shr 3)); // expect: 8125 8125
  WriteLn(IntToStr(Word(65000) and 90) + ' ' + IntToStr(vWord and 90)); // expect: 72 72
  WriteLn(IntToStr(Word(65000) or 90) + ' ' + IntToStr(vWord or 90)); // expect: 65018 65018
  WriteLn(IntToStr(Word(65000) xor 90) + ' ' + IntToStr(vWord xor 90)); // expect: 64946 64946
  WriteLn(IntToStr(SmallInt(-32000) + 100) + ' ' + IntToStr(vSmallInt + 100)); // expect: -31900 -31900
  WriteLn(IntToStr(SmallInt(-32000) - 100) + ' ' + IntToStr(vSmallInt - 100)); // expect: -32100 -32100
  WriteLn(IntToStr(SmallInt(-32000) * 100) + ' ' + IntToStr(vSmallInt * 100)); // expect: 11264 11264
  WriteLn(IntToStr(SmallInt(-32000) div 7) + ' ' + IntToStr(vSmallInt div 7)); // expect: -4571 -4571
  WriteLn(IntToStr(SmallInt(-32000) mod 7) + ' ' + IntToStr(vSmallInt mod 7)); // expect: -3 -3
  WriteLn(IntToStr(SmallInt(-32000) shl 3) + ' ' + IntToStr(vSmallInt shl 3)); // expect: 6144 6144
  WriteLn(IntToStr(SmallInt(-32000) shr 3) + ' ' + IntToStr(vSmallInt shr 3)); // expect: -4000 -4000
  WriteLn(IntToStr(SmallInt(-32000) and 90) + ' ' + IntToStr(vSmallInt and 90)); // expect: 0 0
  WriteLn(IntToStr(SmallInt(-32000) or 90) + ' ' + IntToStr(vSmallInt or 90)); // expect: -31910 -31910
  WriteLn(IntToStr(SmallInt(-32000) xor 90) + ' ' + IntToStr(vSmallInt xor 90)); // expect: -31910 -31910
  WriteLn(IntToStr(Integer(2147483000) + 100) + ' ' + IntToStr(vInteger + 100)); // expect: 2147483100 2147483100
  WriteLn(IntToStr(Integer(2147483000) - 100) + ' ' + IntToStr(vInteger - 100)); // expect: 2147482900 2147482900
  WriteLn(IntToStr(Integer(2147483000) * 100) + ' ' + IntToStr(vInteger * 100)); // expect: -64800 -64800
  WriteLn(IntToStr(Integer(2147483000) div 7) + ' ' + IntToStr(vInteger div 7)); // expect: 306783285 306783285
  WriteLn(IntToStr(Integer(2147483000) mod 7) + ' ' + IntToStr(vInteger mod 7)); // expect: 5 5
  WriteLn(IntToStr(Integer(2147483000) shl 3) + ' ' + IntToStr(vInteger shl 3)); // expect: -5184 -5184
  WriteLn(IntToStr(Integer(2147483000) shr 3) + ' ' + IntToStr(vInteger shr 3)); // expect: 268435375 268435375
  WriteLn(IntToStr(Integer(2147483000) and 90) + ' ' + IntToStr(vInteger and 90)); // expect: 88 88
  WriteLn(IntToStr(Integer(2147483000) or 90) + ' ' + IntToStr(vInteger or 90)); // expect: 2147483002 2147483002
  WriteLn(IntToStr(Integer(2147483000) xor 90) + ' ' + IntToStr(vInteger xor 90)); // expect: 2147482914 2147482914
  WriteLn(IntToStr(Cardinal(4294967000) + 100) + ' ' + IntToStr(vCardinal + 100)); // expect: 4294967100 4294967100
  WriteLn(IntToStr(Cardinal(4294967000) - 100) + ' ' + IntToStr(vCardinal - 100)); // expect: 4294966900 4294966900
  WriteLn(IntToStr(Cardinal(4294967000) * 100) + ' ' + IntToStr(vCardinal * 100)); // expect: 4294937696 4294937696
  WriteLn(IntToStr(Cardinal(4294967000) div 7) + ' ' + IntToStr(vCardinal div 7)); // expect: 613566714 613566714
  WriteLn(IntToStr(Cardinal(4294967000) mod 7) + ' ' + IntToStr(vCardinal mod 7)); // expect: 2 2
  WriteLn(IntToStr(Cardinal(4294967000) shl 3) + ' ' + IntToStr(vCardinal shl 3)); // expect: 4294964928 4294964928
  WriteLn(IntToStr(Cardinal(4294967000) shr 3) + ' ' + IntToStr(vCardinal shr 3)); // expect: 536870875 536870875
  WriteLn(IntToStr(Cardinal(4294967000) and 90) + ' ' + IntToStr(vCardinal and 90)); // expect: 88 88
  WriteLn(IntToStr(Cardinal(4294967000) or 90) + ' ' + IntToStr(vCardinal or 90)); // expect: 4294967002 4294967002
  WriteLn(IntToStr(Cardinal(4294967000) xor 90) + ' ' + IntToStr(vCardinal xor 90)); // expect: 4294966914 4294966914
  WriteLn(IntToStr(Int64(9223372036854775000) + 100) + ' ' + IntToStr(vInt64 + 100)); // expect: 9223372036854775100 9223372036854775100
  WriteLn(IntToStr(Int64(9223372036854775000) - 100) + ' ' + IntToStr(vInt64 - 100)); // expect: 9223372036854774900 9223372036854774900
  WriteLn(IntToStr(Int64(9223372036854775000) * 100) + ' ' + IntToStr(vInt64 * 100)); // expect: -80800 -80800
  WriteLn(IntToStr(Int64(9223372036854775000) div 7) + ' ' + IntToStr(vInt64 div 7)); // expect: 1317624576693539285 1317624576693539285
  WriteLn(IntToStr(Int64(9223372036854775000) mod 7) + ' ' + IntToStr(vInt64 mod 7)); // expect: 5 5
  WriteLn(IntToStr(Int64(9223372036854775000) shl 3) + ' ' + IntToStr(vInt64 shl 3)); // expect: -6464 -6464
  WriteLn(IntToStr(Int64(9223372036854775000) shr 3) + ' ' + IntToStr(vInt64 shr 3)); // expect: 1152921504606846875 1152921504606846875
  WriteLn(IntToStr(Int64(9223372036854775000) and 90) + ' ' + IntToStr(vInt64 and 90)); // expect: 88 88
  WriteLn(IntToStr(Int64(9223372036854775000) or 90) + ' ' + IntToStr(vInt64 or 90)); // expect: 9223372036854775002 9223372036854775002
  WriteLn(IntToStr(Int64(9223372036854775000) xor 90) + ' ' + IntToStr(vInt64 xor 90)); // expect: 9223372036854774914 9223372036854774914
end.
