// Case statements: single values, lists, ranges, an else part, selectors of several types, label
// values that are expressions, and break/continue out of (nested) case statements in loops.
function Kind(n: Integer): string;
begin
  case n of
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
    4..9: Result := 'digit';
    10, 20..29, 100: Result := 'picked';
  else
    Result := 'other';
  end;
end;

function Letter(c: Char): string;
begin
  case c of
    'a'..'z': Result := 'lower';
    'A'..'Z': Result := 'upper';
    '0'..'9': Result := 'digit';
  end;
end;

var
  i, limit, total: Integer;
  s: string;
begin
  WriteLn(Kind(0) + ' ' + Kind(2) + ' ' + Kind(7) + ' ' + Kind(25) + ' ' + Kind(100) + ' ' + Kind(30) + ' ' + Kind(-1));
  // expect: zero small digit picked picked other other
  WriteLn(Letter('q') + ' ' + Letter('Q') + ' ' + Letter('5') + ' [' + Letter('!') + ']');
  // expect: lower upper digit []

  s := 'beta';
  case s of
    'alpha': WriteLn('first');
    'beta': WriteLn('second'); // expect: second
  end;

  // Label values are expressions, read at run time.
  limit := 4;
  case 4 of
    limit - 1: WriteLn('three');
    limit: WriteLn('four'); // expect: four
  end;

  // Only the first matching branch runs.
  case 5 of
    1..9: WriteLn('range');  // expect: range
    5: WriteLn('value');
  end;

  // break and continue leave through the case temporaries.
  total := 0;
  i := 0;
  while i < 100 do
  begin
    i := i + 1;
    case i mod 3 of
      0: continue;
      1: if i > 10 then break;
    end;
    total := total + i;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(i)); // expect: 48 13

  // break out of a case nested in another case releases all four temporaries.
  total := 0;
  for i := 1 to 10 do
  begin
    case i mod 2 of
      0:
        case i of
          6: break;
        else
          total := total + i;
        end;
    else
      total := total + 100;
    end;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(i)); // expect: 306 6

  s := '';
  for i := 1 to 4 do
    case i of
      1, 3:
        case i of
          3: continue;
        else
          s := s + 'x';
        end;
    else
      s := s + IntToStr(i);
    end;
  WriteLn(s); // expect: x24
end.
