// Programs have no resources here: opening one is a clear script error that names it.
var
  R: TResourceStream;
begin
  try
    R := TResourceStream.Create(0, 'MYDATA', 'RCDATA');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Resource MYDATA not found: programs have no resources on this platform
  end;
  R := TResourceStream.CreateFromID(0, 12, 'RCDATA');
end.
// expect runtime error: Resource #12 not found: programs have no resources on this platform
