// Numbered-key lists and inner lists.
var
  L, R: TStringList;
  i: Integer;
  Same: Boolean;
begin
  L := TStringList.Create;
  R := TStringList.Create;
  iniWriteString('l.ini', 'List', 'Other', 'kept');

  // Empty, one item, items with "=" and surrounding blanks, and 10000 items round-trip.
  iniWriteList('l.ini', 'List', L);
  iniReadList('l.ini', 'List', '?', R);
  WriteLn(IntToStr(R.Count) + ' ' + iniReadString('l.ini', 'List', 'Count', ''));  // expect: 0 0
  L.Add('  a = b  ');
  iniWriteList('l.ini', 'List', L);
  iniReadList('l.ini', 'List', '?', R);
  WriteLn(IntToStr(R.Count) + ' [' + R[0] + ']');  // expect: 1 [  a = b  ]
  L.Clear;
  for i := 1 to 10000 do L.Add('item ' + IntToStr(i) + ' = ' + IntToStr(i * 2) + ' ');
  iniWriteList('l.ini', 'List', L);
  R.Clear;
  iniReadList('l.ini', 'List', '?', R);
  Same := R.Count = L.Count;
  for i := 0 to L.Count - 1 do
    if Same and (R[i] <> L[i]) then Same := False;
  if Same then WriteLn('10000 items');  // expect: 10000 items
  WriteLn(iniReadString('l.ini', 'List', 'Other', ''));  // expect: kept

  // A shorter list removes the surplus keys.
  L.Clear;
  L.Add('x');
  L.Add('y');
  iniWriteList('l.ini', 'List', L);
  WriteLn(iniReadString('l.ini', 'List', '3', 'none') + ' ' + iniReadString('l.ini', 'List', 'Other', ''));  // expect: none kept

  // A missing numbered key reads as the default.
  iniWriteString('l.ini', 'Gaps', 'Count', '3');
  iniWriteString('l.ini', 'Gaps', '3', 'three');
  iniWriteString('l.ini', 'Gaps', '2', 'two');
  R.Clear;
  iniReadList('l.ini', 'Gaps', '-', R);
  WriteLn(R[0] + R[1] + R[2]);  // expect: -twothree

  // Inner lists share a section; a shorter list leaves the old lines, which readers ignore.
  L.Clear;
  L.Add('n0');
  L.Add('n1');
  L.Add('n2');
  iniWriteInnerList('l.ini', 'Inner', 'Names', L);
  L.Clear;
  L.Add('m0');
  iniWriteInnerList('l.ini', 'Inner', 'More', L);
  iniWriteInnerList('l.ini', 'Inner', 'Names', L);
  R.Add('stale');
  iniReadInnerList('l.ini', 'Inner', 'Names', R);
  WriteLn(IntToStr(R.Count) + ' ' + R[0] + ' ' + iniReadString('l.ini', 'Inner', 'NamesLine2', ''));  // expect: 1 m0 n2
  iniReadInnerList('l.ini', 'Inner', 'Absent', R);
  WriteLn(IntToStr(R.Count));  // expect: 0
  iniWriteInnerList('none.ini', 'Inner', 'Names', L);  // never creates the file
  if not fileExists('none.ini') then WriteLn('not created');  // expect: not created

  L.Free;
  R.Free;
  R := nil;
  iniReadList('l.ini', 'List', '', R);
end.
// expect runtime error: Exception: iniReadList: the list lst does not exist (nil)
