// Files compressed with each codec and decompressed again come back byte for byte; files made by
// the gzip and bzip2 tools (several streams joined included) are read.
var
  F: TFileStream;
  Big: String;
  i: Integer;

procedure PutBytes(const Name, Bytes: String);
begin
  F := TFileStream.Create(Name, fmCreate); F.WriteBuffer(Bytes, Length(Bytes)); F.Free;
end;

// Compresses and decompresses `Name` with every codec; names each codec whose copy differs.
procedure RoundTrip(const Name: String);
var
  Digest, Failed: String;
begin
  Digest := fileMD5(Name);
  Failed := '';
  fileCompress(Name, 'z.bin');
  fileDecompress('z.bin', 'back.bin');
  if fileMD5('back.bin') <> Digest then Failed := Failed + ' zlib';
  fileGZipCompress(Name);
  fileCopy(Name, 'saved.bin', False);
  fileDelete(Name);
  fileGZipDecompress(Name + '.gz');
  if fileMD5(Name) <> Digest then Failed := Failed + ' gzip';
  fileLZMACompress(Name, 'c.lzma');
  fileDelete(Name);
  if not fileLZMADecompress('c.lzma', Name) or (fileMD5(Name) <> Digest) then Failed := Failed + ' lzma';
  WriteLn(Name + ' ' + IntToStr(fileSize(Name)) + ':' + Failed + ' ok');
end;

begin
  PutBytes('zero', '');
  RoundTrip('zero');  // expect: zero 0: ok
  PutBytes('one', 'x');
  RoundTrip('one');  // expect: one 1: ok
  Big := '';
  for i := 1 to 40000 do Big := Big + IntToStr(i * i) + ' ';
  for i := 1 to 3 do Big := Big + Big;
  PutBytes('big', Big);
  RoundTrip('big');  // expect: big 3150080: ok

  // gzip -9 of two files, joined.
  PutBytes('joined.gz', base64Decode('H4sICNuGIWsCA2cudHh0AMtIzcnJV0ivyizgAgA5fGNWCwAAAB+LCAjbhiFrAgNnMi50eHQAK05Nzs9LUShILCrhAgAlGAeLDAAAAA=='));
  fileGZipDecompress('joined');
  WriteLn(strReplaceAll(strFileToString('joined'), #13#10, '|'));  // expect: hello gzip|second part|

  // bzip2 of two texts, joined.
  PutBytes('joined.bz2', base64Decode('QlpoOTFBWSZTWatrofEAAALZgAAQQAAQABJkwBAgADEA000EAB6j705RogeLuSKcKEhVtdD4gEJaaDkxQVkmU1lKp7zeAAABUYAAEEAAJgOQACAAMQZMQQMmmE6ny9wXckU4UJBKp7ze'));
  if fileBZipDecompress('joined.bz2', 'bz.txt') then WriteLn(strReplaceAll(strFileToString('bz.txt'), #13#10, '|'));  // expect: hello bzip2|and more|
  if not fileBZipDecompress('missing.bz2', 'bz.txt') then WriteLn('missing');  // expect: missing
end.
