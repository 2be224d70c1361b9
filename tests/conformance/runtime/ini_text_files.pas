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

  // Extracting gives back the file's exact bytes, surrounding blank lines and blanks included.
  if iniReadTextFile('store.ini', 'notes.txt', 'out.txt') then
    WriteLn(strReplaceAll(strFileToString('out.txt'), #13#10, '|'));  // expect: |  first line|second = line||
  if fileMD5('out.txt') = fileMD5('one/notes.txt') then WriteLn('same bytes');  // expect: same bytes
  // By full path nothing is found: False, and an output already there stays as it was.
  L.Clear;
  L.Add('keep');
  L.SaveToFile('kept.txt');
  if not iniReadTextFile('store.ini', 'one/notes.txt', 'kept.txt') then WriteLn(strTrim(strFileToString('kept.txt')));  // expect: keep
  if not iniReadTextFile('nostore.ini', 'notes.txt', 'kept.txt') then WriteLn('no store');  // expect: no store
  try
    iniReadTextFile('store.ini', 'notes.txt', 'nowhere/out.txt');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: iniReadTextFile: cannot write nowhere/out.txt: No such file or directory
  end;
  WriteLn(strTrim(strFileToString('kept.txt')));  // expect: keep
  L.Free;
end.
