// INI values, colours, comma text and sections, in the script's own folder.
var
  L: TStringList;
  C: TColor;
begin
  iniWriteString('a.ini', 'Main', 'Name', ' two words = here ');
  WriteLn('[' + iniReadString('a.ini', 'main', 'NAME', 'none') + ']');  // expect: [ two words = here ]
  WriteLn(iniReadString('a.ini', 'Main', 'Missing', 'none'));  // expect: none
  WriteLn(iniReadString('missing.ini', 'Main', 'Name', 'default'));  // expect: default

  iniWriteString('a.ini', 'Numbers', 'Hex', '0x10');
  iniWriteString('a.ini', 'Numbers', 'Dollar', '$10');
  iniWriteString('a.ini', 'Numbers', 'Lead', ' 12');
  iniWriteString('a.ini', 'Numbers', 'Trail', '12 ');
  iniWriteInteger('a.ini', 'Numbers', 'Neg', -42);
  WriteLn(IntToStr(iniReadInteger('a.ini', 'Numbers', 'Hex', -1)) + ' ' + IntToStr(iniReadInteger('a.ini', 'Numbers', 'Dollar', -1)) + ' ' +
          IntToStr(iniReadInteger('a.ini', 'Numbers', 'Lead', -1)) + ' ' + IntToStr(iniReadInteger('a.ini', 'Numbers', 'Trail', -1)) + ' ' +
          IntToStr(iniReadInteger('a.ini', 'Numbers', 'Neg', -1)));  // expect: 16 16 12 -1 -42

  iniWriteBoolean('a.ini', 'Flags', 'On', True);
  iniWriteString('a.ini', 'Flags', 'Five', '5');
  iniWriteString('a.ini', 'Flags', 'Yes', 'yes');
  if iniReadBoolean('a.ini', 'Flags', 'On', False) and iniReadBoolean('a.ini', 'Flags', 'Five', False) and
     not iniReadBoolean('a.ini', 'Flags', 'Yes', False) then WriteLn('booleans');  // expect: booleans
  WriteLn(iniReadString('a.ini', 'Flags', 'On', ''));  // expect: 1

  iniWriteColor('a.ini', 'Colours', 'Red', $0000FF);
  iniWriteColor('a.ini', 'Colours', 'Odd', $123456);
  WriteLn(iniReadString('a.ini', 'Colours', 'Red', '') + ' ' + iniReadString('a.ini', 'Colours', 'Odd', ''));  // expect: clRed $00123456
  iniWriteString('a.ini', 'Colours', 'Lower', 'clred');
  WriteLn(IntToStr(iniReadColor('a.ini', 'Colours', 'Lower', 0)) + ' ' + IntToStr(iniReadColor('a.ini', 'Colours', 'Gone', $FFFFFF)));  // expect: 255 16777215
  iniWriteString('a.ini', 'Colours', 'Bad', 'reddish');
  try
    C := iniReadColor('a.ini', 'Colours', 'Bad', 0);
    WriteLn(IntToStr(C));
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: "reddish" is an invalid integer
  end;

  // Comma text: a nil list is made; quotes, blanks and empty items survive.
  L := nil;
  iniWriteString('a.ini', 'Csv', 'Items', 'one,"two, three", "say ""hi""",,last');
  iniReadCSV('a.ini', 'Csv', 'Items', L);
  WriteLn(IntToStr(L.Count) + ': ' + L[1] + '|' + L[2] + '|' + L[3] + '|' + L[4]);  // expect: 5: two, three|say "hi"||last
  iniWriteCSV('a.ini', 'Csv', 'Copy', L);
  WriteLn(iniReadString('a.ini', 'Csv', 'Copy', ''));  // expect: one,"two, three","say ""hi""",,last
  iniReadCSV('a.ini', 'Csv', 'Absent', L);
  WriteLn(IntToStr(L.Count));  // expect: 0
  L.Free;
  L := nil;
  iniWriteCSV('nil.ini', 'Csv', 'Items', L);  // a nil list writes nothing at all
  if not fileExists('nil.ini') then WriteLn('no file');  // expect: no file

  // An empty variable name, like iniEraseSection, removes the whole section.
  iniWriteString('a.ini', 'Flags', '', 'x');
  iniEraseSection('a.ini', 'Colours');
  WriteLn(iniReadString('a.ini', 'Flags', 'On', 'gone') + ' ' + iniReadString('a.ini', 'Colours', 'Red', 'gone') + ' ' +
          iniReadString('a.ini', 'Main', 'Name', 'gone'));  // expect: gone gone  two words = here 

  // Writes to an empty file name are dropped; reads give their defaults.
  iniWriteString('', 'S', 'K', 'V');
  WriteLn(iniReadString('', 'S', 'K', 'empty name'));  // expect: empty name
end.
