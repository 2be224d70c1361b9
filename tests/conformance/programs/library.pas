// The everyday run-time library: Format, FormatFloat, IntToHex, text, number and path routines
// with Delphi's results.
var
  s: string;
  v: Variant;
  i: Integer;
  big: Int64;
begin
  WriteLn(Format('%d|%5d|%-5d|%.3d|%x|%.4x|%u', [42, 42, 42, 7, 255, 255, -1])); // expect: 42|   42|42   |007|FF|00FF|4294967295
  WriteLn(Format('%s and %s, %.2s|%6s|%-6s|', ['one', 'two', 'three', 'ab', 'cd'])); // expect: one and two, th|    ab|cd    |
  WriteLn(Format('%f %.1f %.0f %n %m', [2.675, 0.25, 2.5, 1234567.891, -1234.5])); // expect: 2.68 0.3 3 1,234,567.89 -$1,234.50
  WriteLn(Format('%e|%.3e|%g|%g|%g', [1234.5, -0.000123456, 1234.5, 0.00001, 1e20])); // expect: 1.23450000000000E+003|-1.23E-004|1234.5|0.00001|1E20
  WriteLn(Format('%1:s %0:s %s|%*d|%-*.*f|', ['a', 'b', 4, 7, 6, 1, 3.14159])); // expect: b a b|   7|3.1   |
  WriteLn(Format('100%% %s %d', ['x', 3])); // expect: 100% x 3
  WriteLn(Format('%p', [0])); // expect: 00000000
  WriteLn(FormatFloat('0.00', 3.14159) + ' ' + FormatFloat('#,##0.00', 1234567.5) + ' ' + FormatFloat('0.###', 2.5)); // expect: 3.14 1,234,567.50 2.5
  WriteLn(FormatFloat('000', 7) + ' ' + FormatFloat('#.##', 0.5) + ' [' + FormatFloat('#', 0) + '] ' + FormatFloat('0.00E+00', 12345)); // expect: 007 .5 [] 1.23E+04
  WriteLn(FormatFloat('0.0;(0.0);zero', -2.25) + ' ' + FormatFloat('0.0;(0.0);zero', 0) + ' ' + FormatFloat('"$"0.00', 9.999)); // expect: (2.3) zero $10.00
  WriteLn(IntToHex(255, 4) + ' ' + IntToHex(-1, 2) + ' ' + IntToHex(0, 0)); // expect: 00FF FFFFFFFF 0
  big := -1;
  WriteLn(IntToHex(big, 1)); // expect: FFFFFFFFFFFFFFFF
  if Odd(3) and not Odd(-4) then WriteLn('odd'); // expect: odd
  i := Max(3, 9);
  v := Min(2.5, 7);
  WriteLn(IntToStr(i) + ' ' + FloatToStr(v) + ' ' + IntToStr(Max(-1, -5) + 1)); // expect: 9 2.5 0
  WriteLn(UpCase('q') + UpCase('Q') + UpCase('1')); // expect: QQ1
  WriteLn('[' + TrimLeft('  a b  ') + '][' + TrimRight('  a b  ') + ']'); // expect: [a b  ][  a b]
  if SameText('Hello', 'hELLO') then WriteLn('same'); // expect: same
  WriteLn(IntToStr(CompareText('abc', 'ABD')) + ' ' + IntToStr(CompareStr('b', 'a')) + ' ' + IntToStr(CompareStr('a', 'a'))); // expect: -1 1 0
  WriteLn(IntToStr(CompareStr('a', 'B')) + ' ' + IntToStr(CompareStr('ab', 'a'))); // expect: 31 1
  s := 'a-b-A-b';
  WriteLn(StringReplace(s, 'b', 'x', []) + ' ' + StringReplace(s, 'b', 'x', [rfReplaceAll]) + ' ' +
    StringReplace(s, 'a', '', [rfReplaceAll, rfIgnoreCase])); // expect: a-x-A-b a-x-A-x -b--b
  WriteLn(QuotedStr('it''s')); // expect: 'it''s'
  WriteLn(BoolToStr(True, True) + ' ' + BoolToStr(False, True) + ' ' + BoolToStr(True, False)); // expect: True False -1
  WriteLn(FloatToStr(Power(2, 10)) + ' ' + FloatToStr(Exp(0)) + ' ' + FloatToStr(Ln(1)) + ' ' + FloatToStr(Frac(2.75))); // expect: 1024 1 0 0.75
  WriteLn(IntToStr(Ceil(1.2)) + ' ' + IntToStr(Floor(-1.2)) + ' ' + IntToStr(Ceil(-1.8)) + ' ' + IntToStr(MaxInt)); // expect: 2 -2 -1 2147483647
  WriteLn(IncludeTrailingPathDelimiter('/tmp') + ' ' + IncludeTrailingPathDelimiter('/tmp/')); // expect: /tmp/ /tmp/
  if DirectoryExists('/') and not FileExists('/') and not DirectoryExists('/no/such/folder') then WriteLn('paths'); // expect: paths
  WriteLn(Format('%d', ['x']));
end.
// expect runtime error: Exception: Format '%d' invalid or incompatible with argument
