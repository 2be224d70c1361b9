// Corrupt input is reported and never replaces the output; a file is never compressed onto itself.
var
  F: TFileStream;
  Digest: String;

procedure PutBytes(const Name, Bytes: String);
begin
  F := TFileStream.Create(Name, fmCreate); F.WriteBuffer(Bytes, Length(Bytes)); F.Free;
end;

procedure Show;
begin
  WriteLn(ExceptionToString(ExceptionType, ExceptionParam));
end;

begin
  PutBytes('out.txt', 'precious');
  Digest := fileMD5('out.txt');

  // A bzip2 file cut short, or damaged, is a failure; the output keeps its old content.
  PutBytes('cut.bz2', Copy(base64Decode('QlpoOTFBWSZTWatrofEAAALZgAAQQAAQABJkwBAgADEA000EAB6j705RogeLuSKcKEhVtdD4gEJaaDkxQVkmU1lKp7ze'), 1, 40));
  if not fileBZipDecompress('cut.bz2', 'out.txt') then WriteLn('cut bzip2 refused');  // expect: cut bzip2 refused
  PutBytes('plain.bz2', 'not bzip2 at all');
  if not fileBZipDecompress('plain.bz2', 'out.txt') then WriteLn('plain bzip2 refused');  // expect: plain bzip2 refused

  // zlib and gzip: a damaged or incomplete stream raises; nothing is written.
  PutBytes('plain.z', 'not zlib data');
  try fileDecompress('plain.z', 'out.txt'); except Show; end;  // expect: Exception: fileDecompress: plain.z: incorrect header check
  fileCompress('out.txt', 'good.z');
  F := TFileStream.Create('good.z', fmOpenReadWrite);
  F.Size := F.Size - 3;
  F.Free;
  try fileDecompress('good.z', 'out.txt'); except Show; end;  // expect: Exception: fileDecompress: good.z: unexpected end of file
  PutBytes('out.txt.gz', 'not gzip data');
  try fileGZipDecompress('out.txt.gz'); except Show; end;  // expect: Exception: : incorrect header check
  try fileDecompress('missing.z', 'out.txt'); except Show; end;  // expect: Exception: fileDecompress: missing.z: No such file or directory

  // The LZMA container: a file of another kind, a name it does not hold, a damaged table.
  PutBytes('plain.lzma', 'not a container at all, not at all, but long enough for a header');
  try fileLZMADecompress('plain.lzma', 'out.txt'); except Show; end;  // expect: Exception: UnCompressError(2) corrupt file or not a correct file type
  fileLZMACompress('good.z', 'c.lzma');
  try fileLZMADecompress('c.lzma', 'out.txt'); except Show; end;  // expect: Exception: UnCompressError(4) Could not find /out.txt in 
  if not fileLZMACompress('missing.txt', 'none.lzma') and not fileExists('none.lzma') then WriteLn('no source, no container');  // expect: no source, no container

  // Onto itself: refused, and the file stays whole.
  try fileCompress('out.txt', './out.txt'); except Show; end;  // expect: Exception: fileCompress: ./out.txt is the file being read
  if not fileLZMACompress('out.txt', 'out.txt') then WriteLn('lzma onto itself refused');  // expect: lzma onto itself refused
  if not fileBZipDecompress('out.txt', 'out.txt') then WriteLn('bzip2 onto itself refused');  // expect: bzip2 onto itself refused

  if fileMD5('out.txt') = Digest then WriteLn('output untouched');  // expect: output untouched
end.
