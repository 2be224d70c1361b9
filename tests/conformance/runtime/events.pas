// Events: script procedures assigned to a string list's OnChange and OnChanging run on every
// change, with the list as Sender; nil and other lists' handlers can be assigned too.
var
  L, M: TStringList;
  Calls: Integer;
  Log: String;

procedure Counted(Sender: TObject);
begin
  Calls := Calls + 1;
end;

procedure Changing(Sender: TObject);
begin
  Log := Log + 'changing(' + IntToStr(TStringList(Sender).Count) + ') ';
end;

procedure Changed(Sender: TObject);
begin
  Log := Log + 'changed(' + IntToStr(TStringList(Sender).Count) + ') ';
end;

// Changes the list it is told about: its own events fire again, nested.
procedure Grows(Sender: TObject);
begin
  if TStringList(Sender).Count < 4 then TStringList(Sender).Add('more');
end;

// Takes itself off the list while it runs.
procedure Once(Sender: TObject);
begin
  Calls := Calls + 1;
  TStringList(Sender).OnChange := nil;
end;

begin
  L := TStringList.Create;
  L.OnChange := @Counted;
  L.Add('a');
  L.Add('b');
  L.Add('c');
  WriteLn('calls ' + IntToStr(Calls));  // expect: calls 3

  // Reading the property back gives what was assigned; another list can take it.
  M := TStringList.Create;
  M.OnChange := L.OnChange;
  M.Add('x');
  WriteLn('calls ' + IntToStr(Calls));  // expect: calls 4
  if Assigned(M.OnChange) then WriteLn('assigned');  // expect: assigned

  L.OnChange := nil;
  L.Add('d');
  WriteLn('calls ' + IntToStr(Calls));  // expect: calls 4
  if not Assigned(L.OnChange) then WriteLn('cleared');  // expect: cleared

  // Before and after, with the list as Sender; one pair for a batch.
  L.OnChanging := @Changing;
  L.OnChange := @Changed;
  L.Delete(0);
  L.BeginUpdate;
  L.Add('e');
  L.Add('f');
  L.EndUpdate;
  WriteLn(Log);  // expect: changing(4) changed(3) changing(3) changed(5) 

  // A handler that changes the list again runs nested.
  L.OnChanging := nil;
  L.Clear;
  L.OnChange := @Grows;
  L.Add('first');
  WriteLn('count ' + IntToStr(L.Count) + ' ' + L.CommaText);  // expect: count 4 first,more,more,more

  // A handler may assign the event it runs for.
  Calls := 0;
  L.OnChange := @Once;
  L.Add('g');
  L.Add('h');
  WriteLn('calls ' + IntToStr(Calls));  // expect: calls 1

  L.Free;
  M.Free;
end.
