// Self is the runtime's own form and Application the application object: both usable, neither
// (nor the form's components) freed by the script; the form stays hidden when shown, and closing
// it, even with caFree, is safe.
var
  C: TComponent;
  F: TForm;

procedure CloseFree(Sender: TObject; var Action: TCloseAction);
begin
  Action := caFree;
end;

begin
  WriteLn(Self.Caption + ' ' + IntToStr(Self.Width) + 'x' + IntToStr(Self.Height));  // expect: RunTime 290x95
  if (Self.BorderStyle = bsNone) and (Self.Position = poScreenCenter) then WriteLn('no border, centred');  // expect: no border, centred
  WriteLn(IntToStr(Self.ComponentCount) + ' ' + Self.Components[0].Name + ' ' + Self.Components[13].Name);  // expect: 14 dlgColor stsTray
  C := Self.FindComponent('sysScript');
  if C <> nil then WriteLn('found ' + C.Name);  // expect: found sysScript
  Self.Show;
  if not Self.Visible then WriteLn('still hidden');  // expect: still hidden
  WriteLn(IntToStr(Self.ShowModal));  // expect: 2
  Self.OnClose := @CloseFree;
  Self.Close;
  Application.ProcessMessages;
  WriteLn('after close ' + Self.Caption);  // expect: after close RunTime

  try Self.Free; except WriteLn(ExceptionToString(ExceptionType, ExceptionParam)); end;  // expect: Cannot free an object the runtime owns
  try Application.Free; except WriteLn(ExceptionToString(ExceptionType, ExceptionParam)); end;  // expect: Cannot free an object the runtime owns
  try C.Free; except WriteLn(ExceptionToString(ExceptionType, ExceptionParam)); end;  // expect: Cannot free an object the runtime owns

  // The first form the script makes is the main form; a component the script puts on Self is its own.
  if Application.MainForm = nil then WriteLn('no main form');  // expect: no main form
  F := TForm.CreateNew(Application);
  if Application.MainForm = F then WriteLn('main form');  // expect: main form
  Application.Title := 'Tool';
  WriteLn(Application.Title);  // expect: Tool
  C := TComponent.Create(Self);
  C.Name := 'Mine';
  C.Free;
  WriteLn(IntToStr(Self.ComponentCount));  // expect: 14
end.
