program Strings;
{ Builds a text piece by piece, then takes its first words apart with Pos and Copy. }
var
  s, rest, word: string;
  i, p, count: Integer;
begin
  s := '';
  for i := 1 to 20000 do
    s := s + 'w' + IntToStr(i) + ',';
  count := 0;
  rest := Copy(s, 1, 60000);
  p := Pos(',', rest);
  while p > 0 do
  begin
    word := Copy(rest, 1, p - 1);
    if Length(word) > 4 then
      count := count + 1;
    rest := Copy(rest, p + 1, Length(rest));
    p := Pos(',', rest);
  end;
  WriteLn(IntToStr(Length(s)) + ' ' + IntToStr(count));
end.
