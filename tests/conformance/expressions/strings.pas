// Strings and characters: concatenation (also of chars), comparison, indexing for reading and
// writing, the predefined string routines, and wide strings mixed with 8-bit ones.
var
  s, t: string;
  c: Char;
  w: WideString;
  u: UnicodeString;
  i: Integer;
begin
  s := 'abc';
  c := 'd';
  t := s + c + 'e';
  WriteLn(t); // expect: abcde
  WriteLn(c + c); // expect: dd
  WriteLn(IntToStr(Length(t)) + ' ' + t[2] + ' ' + Copy(t, 2, 3) + ' ' + IntToStr(Pos('cd', t))); // expect: 5 b bcd 3
  t[1] := 'X';
  WriteLn(t); // expect: Xbcde
  i := 5;
  t[i] := s[1];
  WriteLn(t); // expect: Xbcda
  if s < 'abd' then WriteLn('less'); // expect: less
  if 'abc' = s then WriteLn('same'); // expect: same
  if t[2] = 'b' then WriteLn('char compare'); // expect: char compare
  Delete(t, 2, 2);
  WriteLn(t); // expect: Xda
  Insert('--', t, 2);
  WriteLn(t); // expect: X--da
  WriteLn(UpperCase('mixed Case') + LowerCase(' ABC')); // expect: MIXED CASE abc
  WriteLn('[' + Trim('  pad  ') + ']'); // expect: [pad]
  WriteLn('it''s' + #33); // expect: it's!
  w := 'wide';
  u := s + w;
  WriteLn(u); // expect: abcwide
  s := w;
  WriteLn(s + IntToStr(Length(u))); // expect: wide7
  s := '';
  for i := 1 to 5 do s := s + IntToStr(i);
  WriteLn(s); // expect: 12345
  WriteLn(IntToStr(StrToInt('42') + 1) + ' ' + IntToStr(StrToIntDef('x', -1))); // expect: 43 -1
end.
