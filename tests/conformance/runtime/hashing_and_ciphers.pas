// Checksums and digests of files, Base64 and Blowfish.
var
  F: TFileStream;
  Plain, Key56: String;

procedure PutBytes(const Name, Bytes: String);
begin
  F := TFileStream.Create(Name, fmCreate); F.WriteBuffer(Bytes, Length(Bytes)); F.Free;
end;

begin
  PutBytes('check.txt', '123456789');
  WriteLn(fileCRC32('check.txt'));  // expect: CBF43926
  WriteLn(fileMD5('check.txt'));  // expect: 25f9e794323b453885f5181f1b624d0b
  WriteLn(fileSHA1('check.txt'));  // expect: f7c3bc1d808e04732adf679965ccc34ca7ae3441
  PutBytes('empty.txt', '');
  WriteLn(fileCRC32('empty.txt') + ' ' + fileMD5('empty.txt'));  // expect: 00000000 d41d8cd98f00b204e9800998ecf8427e
  WriteLn(fileSHA1('empty.txt'));  // expect: da39a3ee5e6b4b0d3255bfef95601890afd80709
  WriteLn('[' + fileCRC32('missing.txt') + fileMD5('missing.txt') + fileSHA1('missing.txt') + ']');  // expect: []
  // A trailing blank is part of the name, not trimmed away.
  PutBytes('blank ', 'abc');
  WriteLn('[' + fileMD5('blank') + '] ' + fileMD5('blank '));  // expect: [] 900150983cd24fb0d6963f7d28e17f72

  WriteLn(base64Encode('abc') + ' ' + base64Encode('ab') + ' ' + base64Encode('a') + ' [' + base64Encode('') + ']');  // expect: YWJj YWI= YQ== []
  // Decoding skips what is not Base64 and needs no fill characters.
  WriteLn(base64Decode('YW Jj' + #13#10 + 'ZA') + ' ' + base64Decode('YWI') + ' ' + base64Decode('YQ==YWJj') + ' ' + base64Decode('*YWJj!'));  // expect: abcd ab aabc abc

  WriteLn(bfEncrypt('abc', 'key'));  // expect: nMYTekwnfUE=
  WriteLn(bfEncrypt('12345678', 'password'));  // expect: FL/3uVtBnz4=
  Plain := bfDecrypt('nMYTekwnfUE=', 'key');
  if Plain = 'abc' + #0#0#0#0#0 then WriteLn('zero fill kept');  // expect: zero fill kept
  WriteLn(bfDecrypt(bfEncrypt('12345678', 'password'), 'password'));  // expect: 12345678
  Key56 := '0123456789012345678901234567890123456789012345678901234X';
  if (Length(Key56) = 56) and (bfEncrypt('some text', Key56 + 'more') = bfEncrypt('some text', Key56)) and
     (bfEncrypt('some text', Key56) <> bfEncrypt('some text', Copy(Key56, 1, 55))) then WriteLn('key cut at 56 bytes');  // expect: key cut at 56 bytes
  WriteLn('[' + bfEncrypt('', '') + bfDecrypt('', '') + ']');  // expect: []
  try
    WriteLn(bfEncrypt('abc', ''));
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Empty passphrase is not allowed in constructor
  end;
end.
