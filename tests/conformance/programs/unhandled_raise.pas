// An error raised by the script and not caught ends the run with its text; finally parts on the
// way still run.
begin
  try
    RaiseException(erCustomError, 'custom failure');
  finally
    WriteLn('cleanup'); // expect: cleanup
  end;
  WriteLn('never');
end.
// expect runtime error: custom failure
