program StrList;
{ A string list filled with generated keys, sorted, then searched with Find and IndexOf. }
var
  L: TStringList;
  i, idx, found, missing, sum: Integer;
begin
  L := TStringList.Create;
  try
    for i := 1 to 50000 do
      L.Add('key' + IntToStr(i * 7919 mod 100003));
    L.Sorted := True;
    found := 0;
    sum := 0;
    for i := 1 to 150000 do
      if L.Find('key' + IntToStr(i * 31 mod 100003), idx) then
      begin
        found := found + 1;
        sum := (sum + idx) mod 1000003;
      end;
    missing := 0;
    for i := 1 to 50000 do
    begin
      idx := L.IndexOf('key' + IntToStr(i * 13 mod 100003));
      if idx < 0 then
        missing := missing + 1
      else
        sum := (sum + idx) mod 1000003;
    end;
    WriteLn(L[0] + ' ' + L[L.Count - 1] + ' ' + IntToStr(found) + ' ' + IntToStr(missing) + ' '
      + IntToStr(sum));
  finally
    L.Free;
  end;
end.
