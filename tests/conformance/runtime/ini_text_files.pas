// Text files stored inside an INI file.
var
  L: TStringList;
begin
  L := TStringList.Create;
  iniWriteTextFile('store.ini', 'x.txt');  // the INI file must exist first
  if not fileExists('store.ini') then WriteLn('needs the file');  // expect: needs the file
  iniWriteString('store.ini', 'Info', 'Made', 'yes');

  dirForce('one');
  dirForce('two');
  L.Add('');
  L.Add('  first line');
  L.Add('second = line');
  L.Add('');
  L.SaveToFile('one/notes.txt');
  iniWriteTextFile('store.ini', 'one/notes.txt');
  L.Clear;
  L.Add('other notes');
  L.SaveToFile('two/notes.txt');
  iniWriteTextFile('store.ini', 'two/notes.txt');
  iniWriteTextFile('store.ini', 'one/notes.txt');
  WriteLn(iniReadString('store.ini', 'Attachments', 'Count', '') + ' ' + iniReadString('store.ini', 'Attachments', '1', ''));  // expect: 1 notes.txt
  WriteLn(iniReadString('store.ini', 'Attachment_notes.txt', 'OriginalFilename', ''));  // expect: one/notes.txt
  WriteLn(IntToStr(Length(iniReadString('store.ini', 'Attachment_notes.txt', 'ID', ''))));  // expect: 38

  // Extracting trims the text's surrounding blanks and ends it with one line break.
  if iniReadTextFile('store.ini', 'notes.txt', 'out.txt') then
    WriteLn(strReplaceAll(strFileToString('out.txt'), #13#10, '|'));  // expect: first line|second = line|
  // By full path nothing is found: the output is made empty.
  if iniReadTextFile('store.ini', 'one/notes.txt', 'empty.txt') then WriteLn(IntToStr(fileSize('empty.txt')));  // expect: 0
  if not iniReadTextFile('nostore.ini', 'notes.txt', 'never.txt') then WriteLn('no store');  // expect: no store
  L.Free;
end.
