// File streams by name and mode: fmCreate makes the file, share flags are accepted (Linux has no
// share locks), a missing file is an error naming it.
var
  F: TFileStream;
  Got: String;
begin
  F := TFileStream.Create('data.bin', fmCreate);
  F.WriteBuffer('hello stream', 12);
  F.Free;
  F := TFileStream.Create('data.bin', fmOpenRead or fmShareDenyWrite);
  Got := StringOfChar(' ', F.Size);
  F.ReadBuffer(Got, F.Size);
  WriteLn(IntToStr(F.Size) + ' ' + IntToStr(F.Position));  // expect: 12 12
  if F.Handle > 0 then WriteLn('has a handle');  // expect: has a handle
  F.Free;
  F := TFileStream.Create('data.bin', fmOpenReadWrite or fmShareExclusive);
  F.Seek(0, soFromEnd);
  F.WriteBuffer('!', 1);
  WriteLn(IntToStr(F.Size));  // expect: 13
  F.Free;
  try
    F := TFileStream.Create('missing.bin', fmOpenRead);
  except
    WriteLn('missing: ' + ExceptionParam);  // expect: missing: Cannot open file "missing.bin": No such file or directory
  end;
end.
