// Copying from or into a list that does not exist is a script error, not a crash.
var
  A, B: TStringList;
begin
  listCreate(B);
  try
    listCopy(A, B);
  except
    WriteLn('caught: ' + ExceptionToString(ExceptionType, ExceptionParam));  // expect: caught: Exception: listCopy: the list From does not exist (nil)
  end;
  listDelDuplicates(A);
end.
// expect runtime error: Exception: listDelDuplicates: the list TheList does not exist (nil)
