// ZIP archives: made and read back, files from the zip tool read, and entries that would land
// outside the target folder refused before anything is written.
var
  F: TFileStream;
  L: TStringList;
  Home: String;

procedure PutBytes(const Name, Bytes: String);
begin
  F := TFileStream.Create(Name, fmCreate); F.WriteBuffer(Bytes, Length(Bytes)); F.Free;
end;

procedure Show;
begin
  WriteLn(ExceptionToString(ExceptionType, ExceptionParam));
end;

procedure ListFolder(const Dir: String);
var
  s: String;
  i: Integer;
begin
  L.Clear;
  fileList(Dir, '*', L, True);
  L.Sort;
  s := Dir + ':';
  for i := 0 to L.Count - 1 do s := s + ' ' + L[i];
  WriteLn(s);
end;

begin
  Home := GetCurrentDir;
  L := TStringList.Create;

  // zip -9 of a.txt and sub/b.txt.
  PutBytes('tool.zip', base64Decode('UEsDBBQAAgAIAJuTj12P7qX7DQAAACUAAAAFABwAYS50eHRVVAkAA+WGIWvchiFrdXgLAAEEAAAAAAQAAAAAS8wpyEhUSMRH8nIBAFBLAwQKAAAAAACWk49dAAAAAAAAAAAAAAAABAAcAHN1Yi9VVAkAA9yGIWvchiFrdXgLAAEEAAAAAAQAAAAAUEsDBAoAAgAAAJaTj11jBJGPBAAAAAQAAAAJABwAc3ViL2IudHh0VVQJAAPchiFr3IYha3V4CwABBAAAAAAEAAAAAGJldGFQSwECHgMUAAIACACbk49dj+6l+w0AAAAlAAAABQAYAAAAAAABAAAApIEAAAAAYS50eHRVVAUAA+WGIWt1eAsAAQQAAAAABAAAAABQSwECHgMKAAAAAACWk49dAAAAAAAAAAAAAAAABAAYAAAAAAAAABAA7UFMAAAAc3ViL1VUBQAD3IYha3V4CwABBAAAAAAEAAAAAFBLAQIeAwoAAgAAAJaTj11jBJGPBAAAAAQAAAAJABgAAAAAAAEAAACkgYoAAABzdWIvYi50eHRVVAUAA9yGIWt1eAsAAQQAAAAABAAAAABQSwUGAAAAAAMAAwDkAAAA0QAAAAAA'));
  fileUnzipAllToPath('tool.zip', 'out/deep');
  ListFolder('out/deep');  // expect: out/deep: out/deep/a.txt out/deep/sub/b.txt
  WriteLn(strReplaceAll(strFileToString('out/deep/sub/b.txt') + strFileToString('out/deep/a.txt'), #13#10, '|'));  // expect: beta|alpha alpha alpha alpha alpha alpha|

  // An entry stored as a link becomes a plain file holding the link's text.
  PutBytes('link.zip', base64Decode('UEsDBAoAAAAAAJaTj10KuR8pCwAAAAsAAAAEABwAbGlua1VUCQAD3IYha9yGIWt1eAsAAQQAAAAABAAAAAAvZXRjL3Bhc3N3ZFBLAQIeAwoAAAAAAJaTj10KuR8pCwAAAAsAAAAEABgAAAAAAAAAAAD/oQAAAABsaW5rVVQFAAPchiFrdXgLAAEEAAAAAAQAAAAAUEsFBgAAAAABAAEASgAAAEkAAAAAAA=='));
  fileUnzipAllToPath('link.zip', 'links');
  WriteLn(strTrim(strFileToString('links/link')));  // expect: /etc/passwd

  // Names that climb out, are absolute or carry a drive: the archive is refused whole.
  dirForce('hostile');
  PutBytes('hostile/up.zip', base64Decode('UEsDBBQAAAAAAJiTj11H3dx5AgAAAAIAAAAGAAAAb2sudHh0b2tQSwMEFAAAAAAAmJOPXVIx+40EAAAABAAAAAsAAAAuLi9ldmlsLnR4dGV2aWxQSwECFAMUAAAAAACYk49dR93ceQIAAAACAAAABgAAAAAAAAAAAAAAgAEAAAAAb2sudHh0UEsBAhQDFAAAAAAAmJOPXVIx+40EAAAABAAAAAsAAAAAAAAAAAAAAIABJgAAAC4uL2V2aWwudHh0UEsFBgAAAAACAAIAbQAAAFMAAAAAAA=='));
  PutBytes('hostile/deep.zip', base64Decode('UEsDBBQAAAAAAJiTj11H3dx5AgAAAAIAAAAGAAAAb2sudHh0b2tQSwMEFAAAAAAAmJOPXVIx+40EAAAABAAAABAAAABhLy4uLy4uL2V2aWwudHh0ZXZpbFBLAQIUAxQAAAAAAJiTj11H3dx5AgAAAAIAAAAGAAAAAAAAAAAAAACAAQAAAABvay50eHRQSwECFAMUAAAAAACYk49dUjH7jQQAAAAEAAAAEAAAAAAAAAAAAAAAgAEmAAAAYS8uLi8uLi9ldmlsLnR4dFBLBQYAAAAAAgACAHIAAABYAAAAAAA='));
  PutBytes('hostile/abs.zip', base64Decode('UEsDBBQAAAAAAJiTj11H3dx5AgAAAAIAAAAGAAAAb2sudHh0b2tQSwMEFAAAAAAAmJOPXVIx+40EAAAABAAAAA0AAAAvdG1wL2V2aWwudHh0ZXZpbFBLAQIUAxQAAAAAAJiTj11H3dx5AgAAAAIAAAAGAAAAAAAAAAAAAACAAQAAAABvay50eHRQSwECFAMUAAAAAACYk49dUjH7jQQAAAAEAAAADQAAAAAAAAAAAAAAgAEmAAAAL3RtcC9ldmlsLnR4dFBLBQYAAAAAAgACAG8AAABVAAAAAAA='));
  PutBytes('hostile/drive.zip', base64Decode('UEsDBBQAAAAAAJiTj11H3dx5AgAAAAIAAAAGAAAAb2sudHh0b2tQSwMEFAAAAAAAmJOPXVIx+40EAAAABAAAAAsAAABDOi9ldmlsLnR4dGV2aWxQSwECFAMUAAAAAACYk49dR93ceQIAAAACAAAABgAAAAAAAAAAAAAAgAEAAAAAb2sudHh0UEsBAhQDFAAAAAAAmJOPXVIx+40EAAAABAAAAAsAAAAAAAAAAAAAAIABJgAAAEM6L2V2aWwudHh0UEsFBgAAAAACAAIAbQAAAFMAAAAAAA=='));
  PutBytes('hostile/back.zip', base64Decode('UEsDBBQAAAAAAJiTj11H3dx5AgAAAAIAAAAGAAAAb2sudHh0b2tQSwMEFAAAAAAAmJOPXVIx+40EAAAABAAAAAsAAAAuLlxldmlsLnR4dGV2aWxQSwECFAMUAAAAAACYk49dR93ceQIAAAACAAAABgAAAAAAAAAAAAAAgAEAAAAAb2sudHh0UEsBAhQDFAAAAAAAmJOPXVIx+40EAAAABAAAAAsAAAAAAAAAAAAAAIABJgAAAC4uXGV2aWwudHh0UEsFBgAAAAACAAIAbQAAAFMAAAAAAA=='));
  try fileUnzipAllToPath('hostile/up.zip', 'hostile/x'); except Show; end;  // expect: Exception: fileUnzipAllToPath: hostile/up.zip: refused: the entry "../evil.txt" would be written outside hostile/x
  try fileUnzipAllToPath('hostile/deep.zip', 'hostile/x'); except Show; end;  // expect: Exception: fileUnzipAllToPath: hostile/deep.zip: refused: the entry "a/../../evil.txt" would be written outside hostile/x
  try fileUnzipAllToPath('hostile/abs.zip', 'hostile/x'); except Show; end;  // expect: Exception: fileUnzipAllToPath: hostile/abs.zip: refused: the entry "/tmp/evil.txt" would be written outside hostile/x
  try fileUnzipAllToPath('hostile/drive.zip', 'hostile/x'); except Show; end;  // expect: Exception: fileUnzipAllToPath: hostile/drive.zip: refused: the entry "C:/evil.txt" would be written outside hostile/x
  try fileUnzipAllToPath('hostile/back.zip', 'hostile/x'); except Show; end;  // expect: Exception: fileUnzipAllToPath: hostile/back.zip: refused: the entry "..\evil.txt" would be written outside hostile/x
  ListFolder('hostile');  // expect: hostile: hostile/abs.zip hostile/back.zip hostile/deep.zip hostile/drive.zip hostile/up.zip

  // An archive of our own, with names relative to the base folder; a name that climbs out of it
  // is stored without its ".." steps. fileUnzipAll extracts next to the archive and makes that
  // folder the current one.
  dirForce('src/inner');
  dirForce('outside');
  PutBytes('src/top.txt', 'top');
  PutBytes('src/inner/low.txt', 'low');
  PutBytes('outside/far.txt', 'far');
  L.Clear;
  L.Add('top.txt');
  L.Add('inner\low.txt');
  L.Add('../outside/far.txt');
  L.Add('missing.txt');
  dirForce('made');
  fileZipList(Home + '/made/own.zip', Home + '/src', L);
  WriteLn(ExtractFileName(GetCurrentDir));  // expect: src
  SetCurrentDir(Home);
  fileUnzipAll('made/own.zip');
  WriteLn(ExtractFileName(GetCurrentDir));  // expect: made
  SetCurrentDir(Home);
  ListFolder('made');  // expect: made: made/inner/low.txt made/outside/far.txt made/own.zip made/top.txt
  WriteLn(strReplaceAll(strFileToString('made/outside/far.txt') + strFileToString('made/inner/low.txt'), #13#10, '|'));  // expect: far|low|

  // An empty list makes an empty archive.
  L.Clear;
  fileZipList(Home + '/empty.zip', Home, L);
  SetCurrentDir(Home);
  WriteLn(IntToStr(fileSize('empty.zip')));  // expect: 22
  L.Free;
end.
