function Add(a, b: Integer): Integer;
begin
  Result := a + b;
end;

begin
  WriteLn(IntToStr(Add(1)));
end.
// expect error: 7:25: Invalid number of parameters
