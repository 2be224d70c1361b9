// The compressed-INI form: unpack to a temporary INI, change it, pack it back.
var
  F: TFileStream;
  Temp, Back, Digest: String;

procedure PutBytes(const Name, Bytes: String);
begin
  F := TFileStream.Create(Name, fmCreate); F.WriteBuffer(Bytes, Length(Bytes)); F.Free;
end;

begin
  PutBytes('plain.ini', '[Main]' + #10 + 'Name=first' + #13 + 'Other=x');
  WriteLn(iniCompress('packed.ini', 'plain.ini'));  // expect: packed.ini
  if not fileExists('plain.ini') then WriteLn('plain file removed');  // expect: plain file removed

  Temp := iniDecompress('packed.ini');
  WriteLn(ExtractFileExt(Temp) + ' ' + iniReadString(Temp, 'Main', 'Name', ''));  // expect: .~ini first
  // The unpacked text has CR LF line ends and a final line break.
  WriteLn(strReplaceAll(strFileToString(Temp), #13#10, '|'));  // expect: [Main]|Name=first|Other=x|
  WriteLn(IntToStr(fileSize(Temp)));  // expect: 29
  iniWriteString(Temp, 'Main', 'Name', 'second');
  Back := iniCompress('packed.ini', Temp);
  if not fileExists(Temp) then WriteLn('temporary file removed');  // expect: temporary file removed
  Temp := iniDecompress('packed.ini');
  WriteLn(iniReadString(Temp, 'Main', 'Name', ''));  // expect: second
  fileDelete(Temp);

  // A file that is not compressed is reported, and stays as it was.
  PutBytes('notpacked.ini', '[Main]' + #13#10 + 'Name=plain' + #13#10);
  Digest := fileMD5('notpacked.ini');
  try
    Temp := iniDecompress('notpacked.ini');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: iniDecompress: notpacked.ini is not a complete compressed INI file (incorrect header check)
  end;
  if fileMD5('notpacked.ini') = Digest then WriteLn('left alone');  // expect: left alone

  // Missing files are shown in the message box (standard error without a display) and return.
  WriteLn('[' + iniDecompress('missing.ini') + ']');  // expect: []
  WriteLn(iniCompress('packed.ini', 'missing.ini'));  // expect: missing.ini
  try
    Back := iniCompress('packed.ini', 'packed.ini');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: iniCompress: packed.ini is the file being read
  end;
  if fileExists('packed.ini') then WriteLn('still there');  // expect: still there

  // When the packed file cannot be written, the plain file is kept.
  PutBytes('keep.ini', '[A]' + #13#10 + 'k=v' + #13#10);
  WriteLn(iniCompress('no/such/folder/packed.ini', 'keep.ini'));  // expect: no/such/folder/packed.ini
  if fileExists('keep.ini') then WriteLn('plain file kept');  // expect: plain file kept
end.
