// An error in a handler reaches the code whose change fired the event: a try block there
// catches it, and the list has the change.
var
  L: TStringList;

procedure Refuse(Sender: TObject);
begin
  if TStringList(Sender).Count > 1 then RaiseException(erCustomError, 'too many lines');
end;

begin
  L := TStringList.Create;
  L.OnChange := @Refuse;
  L.Add('a');
  try
    L.Add('b');
    WriteLn('not reached');
  except
    WriteLn('caught: ' + ExceptionToString(ExceptionType, ExceptionParam));  // expect: caught: too many lines
  end;
  WriteLn('count ' + IntToStr(L.Count));  // expect: count 2
  // Uncaught, it ends the run.
  L.Add('c');
  WriteLn('not reached');
end.
// expect runtime error: too many lines
