// COM helpers: GUIDs are read for real; there is no COM to create or find objects in.
var
  G: TGUID;
  Id: TCLSID;
  S: string;
  Unk: IUnknown;
  Disp: IDispatch;
  Failures, i: Integer;

function Caught: string;
begin
  Result := ExceptionToString(ExceptionType, ExceptionParam);
end;

function Hex(V: Int64; Digits: Integer): string;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Digits do
  begin
    Result := Copy('0123456789ABCDEF', (V mod 16) + 1, 1) + Result;
    V := V div 16;
  end;
end;

function GuidText(const G: TGUID): string;
var
  i: Integer;
begin
  Result := '{' + Hex(G.D1, 8) + '-' + Hex(G.D2, 4) + '-' + Hex(G.D3, 4) + '-' + Hex(G.D4[0], 2) + Hex(G.D4[1], 2) + '-';
  for i := 2 to 7 do Result := Result + Hex(G.D4[i], 2);
  Result := Result + '}';
end;

begin
  G := StringToGUID('{6F9619FF-8B86-4011-B42D-00C04FC964FF}');
  WriteLn(IntToStr(G.D1) + ' ' + IntToStr(G.D2) + ' ' + IntToStr(G.D3) + ' ' + IntToStr(G.D4[0]) + ' ' + IntToStr(G.D4[7]));  // expect: 1872108031 35718 16401 180 255
  Id := StringToGUID('{6f9619ff-8b86-4011-b42d-00c04fc964ff}');
  WriteLn(GuidText(Id));  // expect: {6F9619FF-8B86-4011-B42D-00C04FC964FF}

  // Fresh GUIDs read back to the text they came from.
  Failures := 0;
  for i := 1 to 20 do
  begin
    S := strGenerateGUID;
    if GuidText(StringToGUID(S)) <> S then Failures := Failures + 1;
  end;
  WriteLn('round-trip failures: ' + IntToStr(Failures));  // expect: round-trip failures: 0

  try
    G := StringToGUID('6F9619FF-8B86-4011-B42D-00C04FC964FF');
  except
    WriteLn(Caught);  // expect: Exception: '6F9619FF-8B86-4011-B42D-00C04FC964FF' is not a valid GUID value
  end;
  try
    G := StringToGUID('{6F9619FF-8B86-4011-B42D-00C04FC964FG}');
  except
    WriteLn(Caught);  // expect: Exception: '{6F9619FF-8B86-4011-B42D-00C04FC964FG}' is not a valid GUID value
  end;
  WriteLn(GuidText(G));  // expect: {6F9619FF-8B86-4011-B42D-00C04FC964FF}

  // Success codes pass; a failure code is an error.
  OleCheck(0);
  OleCheck(1);
  try
    OleCheck(-2147467259);
  except
    WriteLn(Caught);  // expect: Exception: OLE error 80004005
  end;

  try
    Unk := CreateComObject(G);
  except
    WriteLn(Caught);  // expect: Exception: CreateComObject: COM is not available on this platform
  end;
  try
    Disp := GetActiveOleObject('Word.Application');
  except
    WriteLn(Caught);  // expect: Exception: GetActiveOleObject: COM is not available on this platform
  end;
  Disp := CreateOleObject('Excel.Application');
  WriteLn('not reached');
end.
// expect runtime error: Exception: CreateOleObject: COM is not available on this platform
