program CharScan;
{ Sorts the characters of a long generated text into classes with a case on each character. }
var
  s: string;
  i, pass, vowels, consonants, digits, spaces, punctuation, others: Integer;
begin
  s := '';
  for i := 1 to 2000 do
    s := s + 'The quick brown fox ' + IntToStr(i * 37) + ' jumps over the lazy dog; (again)! ';
  vowels := 0;
  consonants := 0;
  digits := 0;
  spaces := 0;
  punctuation := 0;
  others := 0;
  for pass := 1 to 30 do
    for i := 1 to Length(s) do
      case s[i] of
        'a', 'e', 'i', 'o', 'u', 'A', 'E', 'I', 'O', 'U':
          vowels := vowels + 1;
        'b'..'d', 'f'..'h', 'j'..'n', 'p'..'t', 'v'..'z', 'B'..'D', 'F'..'H', 'J'..'N', 'P'..'T', 'V'..'Z':
          consonants := consonants + 1;
        '0'..'9':
          digits := digits + 1;
        ' ':
          spaces := spaces + 1;
        '.', ',', ';', ':', '!', '?':
          punctuation := punctuation + 1;
      else
        others := others + 1;
      end;
  WriteLn(IntToStr(Length(s)) + ' ' + IntToStr(vowels) + ' ' + IntToStr(consonants) + ' ' + IntToStr(digits)
    + ' ' + IntToStr(spaces) + ' ' + IntToStr(punctuation) + ' ' + IntToStr(others));
end.
