// Exit: leaves procedures and functions (keeping the result set so far), the main body, and
// runs the finally parts it passes.
var
  trace: string;

function Sign(n: Integer): Integer;
begin
  Result := 0;
  if n > 0 then
  begin
    Result := 1;
    exit;
  end;
  if n < 0 then
  begin
    Result := -1;
    exit;
  end;
end;

procedure Steps(n: Integer);
var
  i: Integer;
begin
  for i := 1 to 10 do
  begin
    while true do
    begin
      case i of
        3: if n = 3 then exit;
      end;
      break;
    end;
    trace := trace + IntToStr(i);
  end;
end;

procedure Nested;
begin
  try
    try
      trace := trace + 'a';
      exit;
    finally
      trace := trace + 'b';
    end;
    trace := trace + 'never';
  finally
    trace := trace + 'c';
  end;
end;

begin
  WriteLn(IntToStr(Sign(5)) + ' ' + IntToStr(Sign(-5)) + ' ' + IntToStr(Sign(0))); // expect: 1 -1 0
  trace := '';
  Steps(3);
  WriteLn(trace); // expect: 12
  trace := '';
  Nested;
  WriteLn(trace); // expect: abc
  WriteLn('before'); // expect: before
  exit;
  WriteLn('after');
end.
