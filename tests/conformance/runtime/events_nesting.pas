// Handlers that keep firing their own event stop at the nesting limit with a script error, not
// a crash; the error unwinds every level and can be caught outside.
var
  L: TStringList;

procedure Endless(Sender: TObject);
begin
  TStringList(Sender).Add('again');
end;

begin
  L := TStringList.Create;
  L.OnChange := @Endless;
  try
    L.Add('start');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Script calls from host code nested too deeply
  end;
  WriteLn('count ' + IntToStr(L.Count));  // expect: count 65
  L.Free;
end.
