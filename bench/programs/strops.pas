program StrOps;
{ Builds a line of fields, rewrites its separators with Pos, Delete and Insert, then cuts the
  fields out again with Copy, many times over. }
var
  s, field: string;
  pass, i, p, total, longFields: Integer;
begin
  total := 0;
  longFields := 0;
  for pass := 1 to 3000 do
  begin
    s := '';
    for i := 1 to 150 do
      s := s + 'item' + IntToStr(i * pass) + ';';
    p := Pos(';', s);
    while p > 0 do
    begin
      Delete(s, p, 1);
      Insert(', ', s, p);
      p := Pos(';', s);
    end;
    total := total + Length(s);
    p := Pos(', ', s);
    while p > 0 do
    begin
      field := Copy(s, 1, p - 1);
      if Length(field) > 7 then
        longFields := longFields + 1;
      s := Copy(s, p + 2, Length(s));
      p := Pos(', ', s);
    end;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(longFields));
end.
