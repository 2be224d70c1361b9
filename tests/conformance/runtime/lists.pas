// Host functions on string lists: a nil variable gets a new list that the script owns.
var
  A, B: TStringList;
  i: Integer;

procedure Show(const Name: String; L: TStringList);
var
  i: Integer;
  s: String;
begin
  s := Name + ':';
  for i := 0 to L.Count - 1 do s := s + ' [' + L[i] + ']';
  WriteLn(s);
end;

begin
  // Empty pieces are kept, all but a final one.
  strParse(A, 'a,,b,', ',');
  Show('parsed', A);  // expect: parsed: [a] [] [b]
  strParse(A, 'x;y', ';');
  Show('parsed again', A);  // expect: parsed again: [x] [y]

  listCreate(B);
  B.Add('one');
  B.Add('Two');
  listAppend(B, A);  // the second list's items go into the first
  Show('appended', B);  // expect: appended: [one] [Two] [x] [y]

  B.Add('TWO');
  B.Add('one');
  listDelDuplicates(B);  // first occurrence kept, ASCII case ignored
  Show('unique', B);  // expect: unique: [one] [Two] [x] [y]

  listReverse(B);
  Show('reversed', B);  // expect: reversed: [y] [x] [Two] [one]

  listCopy(A, B);  // adds to the end, not cleared first
  Show('copied', B);  // expect: copied: [y] [x] [Two] [one] [x] [y]

  // The script frees what it owns; a list it did not free is freed when the run ends.
  A.Free;
  for i := 1 to 3 do listCreate(A);
end.
