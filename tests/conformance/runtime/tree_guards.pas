// Tree operations refuse arguments that would delete or overwrite what they must not.
procedure Attempt(const Master, Submissive: String);
begin
  try
    dirMaster(Master, Submissive);
    WriteLn('ran');
  except
    WriteLn('refused');
  end;
end;

begin
  dirForce('m/inner');
  fileLog('m/keep.txt', 'k');
  Attempt('', 'm');            // expect: refused
  Attempt('m', '');            // expect: refused
  Attempt('nothere', 'm');     // expect: refused
  Attempt('m', 'm/inner');     // expect: refused
  Attempt('m/inner', 'm');     // expect: refused
  Attempt('m', './m');         // expect: refused
  if fileExists('m/keep.txt') then WriteLn('kept');  // expect: kept
  Attempt('m', 'copy');        // expect: ran
  if fileExists('copy/keep.txt') then WriteLn('mirrored');  // expect: mirrored
end.
