// Break, continue and exit inside try blocks: pending finally parts run, the try frames are
// dropped, and the jump lands on the loop's target (no hang, no stale frame catching a later
// error).
var
  trace: string;
  i, n: Integer;

function FirstOver(limit: Integer): Integer;
var
  k: Integer;
begin
  Result := -1;
  for k := 1 to 100 do
  begin
    try
      if k * k > limit then
      begin
        Result := k;
        exit;
      end;
    finally
      trace := trace + '.';
    end;
  end;
end;

begin
  trace := '';
  while true do
    try
      break;
    finally
      trace := trace + 'f';
    end;
  WriteLn(trace); // expect: f

  trace := '';
  for i := 1 to 3 do
    try
      if i = 2 then continue;
      trace := trace + IntToStr(i);
    finally
      trace := trace + 'f';
    end;
  WriteLn(trace); // expect: 1ff3f

  trace := '';
  i := 0;
  repeat
    i := i + 1;
    try
      try
        if i = 2 then break;
        trace := trace + 'b';
      finally
        trace := trace + 'i';
      end;
    finally
      trace := trace + 'o';
    end;
  until i = 5;
  WriteLn(trace + ' ' + IntToStr(i)); // expect: bioio 2

  // break out of a guarded part with only an except part drops its frame: a later error is not
  // caught by it.
  trace := '';
  for i := 1 to 2 do
    try
      break;
    except
      trace := trace + 'stale';
    end;
  try
    RaiseException(erCustomError, 'later');
  except
    trace := trace + 'outer:' + ExceptionParam;
  end;
  WriteLn(trace); // expect: outer:later

  // break from inside an except part.
  trace := '';
  for i := 1 to 5 do
  begin
    try
      RaiseException(erCustomError, IntToStr(i));
    except
      trace := trace + ExceptionParam;
      if i = 3 then break;
    end;
  end;
  WriteLn(trace + ' ' + IntToStr(i)); // expect: 123 3

  // exit inside try/finally inside a loop.
  trace := '';
  n := FirstOver(10);
  WriteLn(IntToStr(n) + ' ' + trace); // expect: 4 ....

  // A loop that breaks out of try blocks many times leaves no frames behind.
  n := 0;
  for i := 1 to 10000 do
    while true do
      try
        n := n + 1;
        break;
      finally
        n := n + 1;
      end;
  WriteLn(IntToStr(n)); // expect: 20000
end.
