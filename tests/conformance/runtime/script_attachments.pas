// Files attached to compressed script files, and taken out again byte for byte.
var
  L: TStringList;
  Unique, Temp, Digest, Before, FirstId: String;
  F: TFileStream;

procedure PutBytes(const Name, Bytes: String);
begin
  F := TFileStream.Create(Name, fmCreate); F.WriteBuffer(Bytes, Length(Bytes)); F.Free;
end;

// The script file's INI text, unpacked.
function Unpacked(const Script: String): String;
begin
  Temp := iniDecompress(Script);
  Result := strFileToString(Temp);
  fileDelete(Temp);
end;

function Stored(const Script, Section, Key: String): String;
begin
  Temp := iniDecompress(Script);
  Result := iniReadString(Temp, Section, Key, '');
  fileDelete(Temp);
end;

procedure Report;
begin
  WriteLn(ExceptionToString(ExceptionType, ExceptionParam));
end;

begin
  L := TStringList.Create;

  // A compressed script file: its script, a property.
  L.Add('begin');
  L.Add('  WriteLn(''hello'');  ');
  L.Add('end.');
  iniWriteList('plain.ini', 'Script', L);
  iniWriteString('plain.ini', 'Properties', 'Title', 'Tool');
  iniCompress('tool.ostr', 'plain.ini');
  Before := Unpacked('tool.ostr');

  // Any file comes back byte for byte: blanks, line breaks of every kind, zero bytes.
  PutBytes('data.bin', #10 + '  lead' + #13 + 'mid' + #0 + #255 + #13#10 + 'trail  ' + #10#10);
  sysAttachToScript('tool.ostr', 'data.bin');
  sysExtractFileFromScript('tool.ostr', 'data.bin', 'data.out');
  if fileMD5('data.out') = fileMD5('data.bin') then WriteLn('same bytes');  // expect: same bytes
  WriteLn(Stored('tool.ostr', 'Attachment_data.bin', 'Size'));  // expect: 24
  PutBytes('empty.bin', '');
  sysAttachToScript('tool.ostr', 'empty.bin');
  PutBytes('empty.out', 'old');
  sysExtractFileFromScript('tool.ostr', 'empty.bin', 'empty.out');
  WriteLn('[' + strFileToString('empty.out') + ']');  // expect: []

  // The script and its properties stay as they were; extracting changes nothing at all.
  L.Clear;
  Temp := iniDecompress('tool.ostr');
  iniReadList(Temp, 'Script', '', L);
  fileDelete(Temp);
  WriteLn(L[1] + '|');  // expect:   WriteLn('hello');  |
  WriteLn(IntToStr(Pos(Before, Unpacked('tool.ostr'))));  // expect: 1
  Digest := fileMD5('tool.ostr');
  sysExtractFileFromScript('tool.ostr', 'data.bin', 'data.out');
  if fileMD5('tool.ostr') = Digest then WriteLn('extracting writes nothing');  // expect: extracting writes nothing

  // One section per name part: the second store replaces the first, under a new ID.
  dirForce('C:\a');
  dirForce('D:\b');
  PutBytes('C:\a\notes.txt', 'first');
  PutBytes('D:\b\notes.txt', 'second');
  sysAttachToScript('tool.ostr', 'C:\a\notes.txt');
  FirstId := Stored('tool.ostr', 'Attachment_notes.txt', 'ID');
  sysAttachToScript('tool.ostr', 'D:\b\notes.txt');
  WriteLn(Stored('tool.ostr', 'Attachment_notes.txt', 'OriginalFilename'));  // expect: D:\b\notes.txt
  if Stored('tool.ostr', 'Attachment_notes.txt', 'ID') <> FirstId then WriteLn('new ID');  // expect: new ID
  WriteLn(Stored('tool.ostr', 'Attachments', 'Count') + ' ' + Stored('tool.ostr', 'Attachments', '3'));  // expect: 3 notes.txt
  sysExtractFileFromScript('tool.ostr', 'notes.txt', 'notes.out');
  WriteLn(strTrim(strFileToString('notes.out')));  // expect: second

  // Names the INI layout cannot carry, and files that are not there, are refused; the script
  // file stays as it was.
  Digest := fileMD5('tool.ostr');
  PutBytes('a=b.txt', 'x');
  PutBytes('a]b.txt', 'x');
  PutBytes('a' + #10 + 'b.txt', 'x');
  try sysAttachToScript('tool.ostr', 'a=b.txt'); except Report; end;  // expect: Exception: sysAttachToScript: cannot store "a=b.txt": the name of a stored file must not be empty or hold "]", "=" or a line break
  try sysAttachToScript('tool.ostr', 'a]b.txt'); except WriteLn('refused ]'); end;  // expect: refused ]
  try sysAttachToScript('tool.ostr', 'a' + #10 + 'b.txt'); except WriteLn('refused line break'); end;  // expect: refused line break
  try sysAttachToScript('tool.ostr', 'absent.txt'); except Report; end;  // expect: Exception: sysAttachToScript: cannot read absent.txt: No such file or directory
  if fileMD5('tool.ostr') = Digest then WriteLn('script file unchanged');  // expect: script file unchanged

  // A plain or damaged script file is never replaced by an attachment-only file.
  PutBytes('plain.ostr', '[Script]' + #13#10 + 'Count=1' + #13#10 + '1=begin end.' + #13#10);
  Digest := fileMD5('plain.ostr');
  try sysAttachToScript('plain.ostr', 'data.bin'); except Report; end;  // expect: Exception: sysAttachToScript: plain.ostr is not a complete compressed file (incorrect header check)
  if fileMD5('plain.ostr') = Digest then WriteLn('plain script untouched');  // expect: plain script untouched
  PutBytes('cut.ostr', Copy(strFileToString('tool.ostr'), 1, 40));
  try sysAttachToScript('cut.ostr', 'data.bin'); except Report; end;  // expect: Exception: sysAttachToScript: cut.ostr is not a complete compressed file (unexpected end of file)
  try sysAttachToScript('missing.ostr', 'data.bin'); except Report; end;  // expect: Exception: sysAttachToScript: missing.ostr: no such script file
  if not fileExists('missing.ostr') then WriteLn('nothing made');  // expect: nothing made

  // Extracting what is not there raises and leaves an existing output alone.
  PutBytes('keep.out', 'keep');
  try sysExtractFileFromScript('tool.ostr', 'nothing.txt', 'keep.out'); except Report; end;  // expect: Exception: sysExtractFileFromScript: no file named "nothing.txt" is attached to tool.ostr
  try sysExtractFileFromScript('tool.ostr', 'C:\a\notes.txt', 'keep.out'); except WriteLn('a path is not a name'); end;  // expect: a path is not a name
  try sysExtractFileFromScript('missing.ostr', 'data.bin', 'keep.out'); except Report; end;  // expect: Exception: sysExtractFileFromScript: missing.ostr: no such script file
  try sysExtractFileFromScript('plain.ostr', 'data.bin', 'keep.out'); except WriteLn('plain refused'); end;  // expect: plain refused
  WriteLn(strTrim(strFileToString('keep.out')));  // expect: keep

  // Content stored by earlier versions (text lines in Base64, no size) extracts as it always did.
  iniWriteString('old.ini', 'Attachments', 'Count', '1');
  iniWriteString('old.ini', 'Attachments', '1', 'old.txt');
  iniWriteString('old.ini', 'Attachment_old.txt', 'OriginalFilename', 'C:\old.txt');
  iniWriteString('old.ini', 'Attachment_old.txt', 'ID', '{00000000-0000-0000-0000-000000000000}');
  iniWriteString('old.ini', 'Attachment_old.txt', 'Content', base64Encode(#13#10 + '  text' + #13#10 + 'line  ' + #13#10#13#10));
  iniCompress('old.ostr', 'old.ini');
  sysExtractFileFromScript('old.ostr', 'old.txt', 'old.out');
  WriteLn(strReplaceAll(strFileToString('old.out'), #13#10, '|'));  // expect: text|line|

  // The running bound runtime's script file (".~scr") is read directly and never written.
  PutBytes('bound.~SCR', Unpacked('tool.ostr'));
  Digest := fileMD5('bound.~SCR');
  sysExtractFileFromScript('bound.~SCR', 'notes.txt', 'bound.out');
  WriteLn(strTrim(strFileToString('bound.out')));  // expect: second
  sysAttachToScript('bound.~SCR', 'data.bin');
  if fileMD5('bound.~SCR') = Digest then WriteLn('bound script untouched');  // expect: bound script untouched
  if Pos('Cannot attach files to a bound runtime!', strFileToString('transcript.jsonl')) > 0 then WriteLn('warned');  // expect: warned

  // The working copies ("<name><random>.~ini" in the temporary folder) are gone on every path.
  Unique := ExtractFileName(GetCurrentDir);  // this run's own folder name
  fileCopy('tool.ostr', Unique + '.ostr', False);
  sysAttachToScript(Unique + '.ostr', 'data.bin');
  sysExtractFileFromScript(Unique + '.ostr', 'data.bin', 'data.out');
  try sysExtractFileFromScript(Unique + '.ostr', 'nothing', 'data.out'); except WriteLn('failed'); end;  // expect: failed
  try sysAttachToScript(Unique + '.ostr', 'absent.txt'); except WriteLn('failed'); end;  // expect: failed
  fileCopy('plain.ostr', Unique + '.ostr', False);
  try sysAttachToScript(Unique + '.ostr', 'data.bin'); except WriteLn('failed'); end;  // expect: failed
  L.Clear;
  fileList(strGetTempPath, Unique + '*', L, False);
  WriteLn('working copies left: ' + IntToStr(L.Count));  // expect: working copies left: 0
  L.Free;
end.
