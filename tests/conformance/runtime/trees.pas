// Tree operations on a tree whose root name recurs inside it.
var
  L: TStringList;
  i: Integer;

procedure Show(const Dir: String);
var
  s: String;
begin
  L.Clear;
  fileList(Dir, '*', L, True);
  L.Sort;
  s := Dir + ':';
  for i := 0 to L.Count - 1 do s := s + ' ' + L[i];
  WriteLn(s);
end;

begin
  listCreate(L);
  dirForce('src/src/x');
  fileLog('src/src/x/f.txt', 'a');
  fileLog('src/top.txt', 'b');
  dirForce('dst/old');
  fileLog('dst/old/gone.txt', 'c');
  fileLog('dst/extra.txt', 'd');

  dirSync('src', 'dst');
  Show('dst');  // expect: dst: dst/extra.txt dst/old/gone.txt dst/src/x/f.txt dst/top.txt
  Show('src');  // expect: src: src/extra.txt src/old/gone.txt src/src/x/f.txt src/top.txt

  fileDelete('src/extra.txt');
  fileLog('dst/extra.txt', 'e');  // dst's copy is now newer than the deleted one, but master rules
  dirMaster('src', 'dst');
  Show('dst');  // expect: dst: dst/old/gone.txt dst/src/x/f.txt dst/top.txt
end.
