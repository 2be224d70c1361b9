// Exceptions in Delphi form: raise Exception.Create, on E: Exception do with E.Message, raise; to
// pass one on, and run-time and host errors caught the same way with their text.
var
  i, zero: Integer;
  L: TStringList;

procedure Fail(const why: string);
begin
  raise Exception.Create(why);
end;

begin
  try
    raise Exception.Create('boom');
  except
    on E: Exception do WriteLn('caught ' + E.Message); // expect: caught boom
  end;

  try
    Fail('deep');
  except
    on E: Exception do
    begin
      WriteLn(E.Message + ' ' + IntToStr(Ord(ExceptionType)) + ' ' + ExceptionParam); // expect: deep 24 deep
    end;
  end;

  try
    raise Exception.CreateFmt('%d of %s', [3, 'five']);
  except
    on E: Exception do WriteLn(E.Message); // expect: 3 of five
  end;

  zero := 0;
  try
    i := 10 div zero;
  except
    on E: Exception do WriteLn('div: ' + E.Message); // expect: div: divide by Zero
  end;

  try
    RaiseException(erCustomError, 'old style');
  except
    on E: Exception do WriteLn(E.Message); // expect: old style
  end;

  // A handler that does not match passes the exception on; raise; does too.
  try
    try
      raise Exception.Create('inner');
    except
      on E: TStringList do WriteLn('not this one');
    end;
  except
    on E: Exception do WriteLn('outer ' + E.Message); // expect: outer inner
  end;
  try
    try
      raise Exception.Create('again');
    except
      WriteLn('seen'); // expect: seen
      raise;
    end;
  except
    on Exception do WriteLn('passed on ' + ExceptionParam); // expect: passed on again
  end;
  try
    L := TStringList.Create;
    raise L;
  except
    on E: Exception do WriteLn('no')
    else WriteLn('else part'); // expect: else part
  end;
  L.Free;
  raise Exception.Create('unhandled');
end.
// expect runtime error: unhandled
