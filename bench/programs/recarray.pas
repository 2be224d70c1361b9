program RecArray;
{ A dynamic array of records updated field by field in passes over it. }
type
  TItem = record
    id, value, hits: Integer;
  end;
var
  items: array of TItem;
  i, pass, n, total: Integer;
begin
  n := 1000;
  SetLength(items, n);
  for i := 0 to n - 1 do
  begin
    items[i].id := i;
    items[i].value := (i * 7919) mod 1000;
    items[i].hits := 0;
  end;
  for pass := 1 to 5000 do
    for i := 0 to n - 1 do
    begin
      items[i].value := (items[i].value * 31 + items[i].id + pass) mod 1000;
      if items[i].value > 500 then
        items[i].hits := items[i].hits + 1;
    end;
  total := 0;
  for i := 0 to n - 1 do
    total := total + items[i].hits + items[i].value;
  WriteLn(IntToStr(total) + ' ' + IntToStr(items[n - 1].hits));
end.
