// Try statements: finally parts on the normal path and on errors, except parts that catch,
// both forms of try-except-finally, nesting, errors raised inside handlers, and what the
// predefined routines tell about the caught error.
var
  trace: string;
  zero: Integer;

procedure Fail(what: string);
begin
  trace := trace + '<' + what + '>';
  RaiseException(erCustomError, what);
end;

procedure Guarded;
begin
  try
    trace := trace + 'g';
    Fail('inner');
    trace := trace + 'never';
  finally
    trace := trace + 'f';
  end;
end;

begin
  trace := '';
  try
    trace := trace + 'a';
  finally
    trace := trace + 'b';
  end;
  WriteLn(trace); // expect: ab

  trace := '';
  try
    Fail('x');
  except
    trace := trace + 'caught:' + ExceptionParam;
  end;
  WriteLn(trace); // expect: <x>caught:x

  trace := '';
  try
    Guarded;
  except
    trace := trace + 'handler';
  end;
  WriteLn(trace); // expect: g<inner>fhandler

  // try-finally-except: the finally part runs first, then the except part catches.
  trace := '';
  try
    Fail('1');
  finally
    trace := trace + 'F';
  except
    trace := trace + 'E';
  end;
  WriteLn(trace); // expect: <1>FE

  // try-except-finally: the except part catches, then the finally part runs.
  trace := '';
  try
    Fail('2');
  except
    trace := trace + 'E';
  finally
    trace := trace + 'F';
  end;
  WriteLn(trace); // expect: <2>EF

  trace := '';
  try
    trace := trace + 'ok';
  except
    trace := trace + 'E';
  finally
    trace := trace + 'F';
  end;
  WriteLn(trace); // expect: okF

  // An error inside an except part goes to the next enclosing handler.
  trace := '';
  try
    try
      Fail('first');
    except
      Fail('second');
    end;
  except
    trace := trace + ExceptionParam;
  end;
  WriteLn(trace); // expect: <first><second>second

  // Run-time errors are caught like raised ones.
  trace := '';
  zero := 0;
  try
    zero := 10 div zero;
  except
    trace := ExceptionToString(ExceptionType, ExceptionParam);
  end;
  WriteLn(trace); // expect: divide by Zero

  // Host exceptions arrive as "Exception: " and the host's text.
  trace := '';
  try
    HostRaise('from the host');
  except
    trace := ExceptionToString(ExceptionType, ExceptionParam);
  end;
  WriteLn(trace); // expect: Exception: from the host

  // Nested finally parts run innermost first.
  trace := '';
  try
    try
      try
        Fail('deep');
      finally
        trace := trace + '1';
      end;
    finally
      trace := trace + '2';
    end;
  except
    trace := trace + '3';
  end;
  WriteLn(trace); // expect: <deep>123
end.
