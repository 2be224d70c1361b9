// A list freed by its own change handler: the change that fired the event completes, the list
// goes afterwards, and the script's variable names a freed object from then on.
var
  L: TStringList;

procedure FreeSender(Sender: TObject);
begin
  WriteLn('freeing at ' + IntToStr(TStringList(Sender).Count));
  Sender.Free;
end;

begin
  L := TStringList.Create;
  L.OnChange := @FreeSender;
  L.Add('a');  // expect: freeing at 1
  try
    L.Add('b');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Object was freed or is unknown
  end;
end.
