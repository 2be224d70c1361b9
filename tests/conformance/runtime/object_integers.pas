// TObject(n) keeps an integer where an object goes (a list's Objects), Integer(...) gives it back;
// such a value is no object: calling a member through it is an error, never a dereference.
var
  L: TStringList;
  i: Integer;
  o, p: TObject;
begin
  L := TStringList.Create;
  for i := 1 to 3 do L.AddObject('item' + IntToStr(i), TObject(i * 100));
  for i := 0 to L.Count - 1 do WriteLn(L[i] + '=' + IntToStr(Integer(L.Objects[i])));
  // expect: item1=100
  // expect: item2=200
  // expect: item3=300
  o := TObject(7);
  p := TObject(7);
  if o = p then WriteLn('equal'); // expect: equal
  if TObject(0) = nil then WriteLn('zero is nil'); // expect: zero is nil
  WriteLn(IntToStr(Integer(o))); // expect: 7
  L.Free;
  TStringList(o).Clear;
end.
// expect runtime error: Object was freed or is unknown
