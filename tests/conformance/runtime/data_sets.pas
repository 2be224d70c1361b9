// Data-access classes: the declared types, constants and classes compile and load; without data
// set storage their members are errors that name the member. Components among them still take
// part in the owner tree.
var
  Owner: TComponent;
  DS: TDataSet;
  SF: TStringField;
  F: TField;
  FT: TFieldType;
  State: TDataSetState;
  Opts: TLocateOptions;
  Action: TDataAction;
  Flag: TAutoRefreshFlag;
  Mode: TBlobStreamMode;
  Big: LargeInt;
  Blob: TBlobData;
  Names: TStringList;
  Params: TParams;
  Param: TParam;
  Defs: TFieldDefs;
  IndexDefs: TIndexDefs;
  Lookup: TLookupList;
  Fields: TFields;
  DefList: TFieldDefList;
  Source: TDataSource;
  V: Variant;
  S: string;
  OK: Boolean;

function Caught: string;
begin
  Result := ExceptionToString(ExceptionType, ExceptionParam);
end;

procedure AfterOpen(Dataset: TDataSet);
begin
end;

procedure FieldChanged(Sender: TField);
begin
end;

// Never called: what it names must compile and bind at load time.
procedure NamesOnly;
begin
  DS.First; DS.Next; DS.Prior; DS.Last; DS.Append; DS.Insert; DS.Edit; DS.Post; DS.Cancel; DS.Delete;
  DS.Close; DS.Refresh; DS.ClearFields; DS.CheckBrowseMode; DS.DisableControls; DS.EnableControls;
  OK := DS.Bof or DS.Eof or DS.IsEmpty or DS.Locate('id', 1, [loCaseInsensitive, loPartialKey]) or DS.Found;
  V := DS.Lookup('id', 1, 'name');
  DS.AppendRecord([1, 'a']);
  DS.GetFieldNames(Names);
  F := DS.FieldByName('id');
  Fields := DS.Fields;
  DefList := DS.FieldDefList;
  Defs := DS.FieldDefs;
  DS.Filter := 'id > 1';
  DS.Filtered := True;
  DS.Active := DS.RecordCount > DS.RecNo;
  DS.AfterOpen := @AfterOpen;
  State := DS.State;
  F.AsString := F.DisplayText + F.FieldName;
  F.AsInteger := F.AsInteger + F.Size + F.Index;
  F.AsDateTime := F.AsFloat;
  F.Value := F.OldValue;
  F.EditMask := F.EditMaskPtr;
  F.Alignment := taCenter;
  F.OnChange := @FieldChanged;
  FT := F.DataType;
  SF.Value := SF.Value;
  SF.FixedChar := True;
  Big := TLargeintField(F).AsLargeInt;
  Blob := TBlobField(F).Value;
  TBlobField(F).SaveToFile('x');
  Params.ParamByName('id').AsInteger := 1;
  Param := Params.CreateParam(ftString, 'name', ptInput);
  Param.Value := Param.AsString;
  Defs.Add('id', ftInteger, 0, True);
  IndexDefs.Add('pk', 'id', ixPrimary or ixUnique);
  Lookup.Add(1, 'one');
  V := Lookup.ValueOfKey(1);
  S := Fields.FieldByNumber(1).FieldName + DefList.FieldByName('id').Name;
  Source := TDataSource.Create(nil);
end;

begin
  FT := ftFMTBcd;
  WriteLn(IntToStr(Ord(FT)) + ' ' + IntToStr(Ord(ftGuid)) + ' ' + IntToStr(Ord(dsOpening)) + ' ' + IntToStr(Ord(usDeleted)));  // expect: 37 35 12 3
  WriteLn(IntToStr(faFixed + ixNonMaintained + fkAggregate + pfHidden + ptResult));  // expect: 104
  Opts := [loPartialKey];
  Action := daRetry;
  Flag := arAutoInc;
  Mode := bmReadWrite;
  WriteLn(IntToStr(Ord(Action) + Ord(Flag) + Ord(Mode)));  // expect: 5

  // A data set is a component: it has a name, an owner, and the owner frees it.
  Owner := TComponent.Create(nil);
  DS := TDataSet.Create(Owner);
  DS.Name := 'Customers';
  if Owner.FindComponent('customers') = DS then WriteLn('owned: ' + DS.Name);  // expect: owned: Customers
  SF := TStringField.Create(Owner);
  WriteLn(IntToStr(Owner.ComponentCount));  // expect: 2

  try
    DS.Open;
  except
    WriteLn(Caught);  // expect: TDataSet.Open: no data set storage is available
  end;
  try
    OK := DS.Active;
  except
    WriteLn(Caught);  // expect: TDataSet.Active: no data set storage is available
  end;
  try
    V := DS['name'];
  except
    WriteLn(Caught);  // expect: TDataSet.FieldValues: no data set storage is available
  end;
  try
    SF.AsString := 'x';
  except
    WriteLn(Caught);  // expect: TField.AsString: no data set storage is available
  end;
  try
    S := SF.Value;
  except
    WriteLn(Caught);  // expect: TStringField.Value: no data set storage is available
  end;
  // Classes that are no components refuse to be made.
  try
    Params := TParams.Create;
  except
    WriteLn(Caught);  // expect: TParams.Create: no data set storage is available
  end;
  try
    Defs := TFieldDefs.Create(DS);
  except
    WriteLn(Caught);  // expect: TFieldDefs.Create: no data set storage is available
  end;
  try
    Lookup := TLookupList.Create;
  except
    WriteLn(Caught);  // expect: TLookupList.Create: no data set storage is available
  end;
  Owner.Free;  // frees the data set and the field
  WriteLn('freed');  // expect: freed
  DS := TDataSet.Create(nil);
  DS.First;
end.
// expect runtime error: TDataSet.First: no data set storage is available
