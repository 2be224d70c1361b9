// File functions of the runtime host, in the script's own folder.
var
  L: TStringList;
  i, Size: Integer;

procedure Put(const Name: String);
begin
  fileLog(Name, 'x');
end;

procedure ShowSorted(const Name: String);
var
  s: String;
begin
  L.Sort;
  s := Name + ':';
  for i := 0 to L.Count - 1 do s := s + ' ' + L[i];
  WriteLn(s);
end;

begin
  WriteLn(ExtractFileDir('/a/b/c.txt') + '|' + ExtractFileDir('c.txt') + '|');  // expect: /a/b||
  WriteLn(strChangeFilePart('/a/b/c.txt', 'd.log'));  // expect: /a/b/d.txt
  WriteLn('[' + ExtractFileExt('.bashrc') + '][' + ExtractFileExt('a.tar.gz') + ']');  // expect: [][.gz]

  dirForce('t/sub.txt');  // a folder whose name passes the filter is never listed
  Put('t/a.txt');
  Put('t/B.TXT');
  Put('t/c.Log');
  Put('t/d.dat');
  Put('t/sub.txt/e.txt');
  if fileList('t', '*.txt;*.log', L, False) then ShowSorted('flat');  // expect: flat: t/a.txt t/B.TXT t/c.Log
  L.Clear;
  if fileList('t', '*.txt;*.log', L, True) then ShowSorted('deep');  // expect: deep: t/a.txt t/B.TXT t/c.Log t/sub.txt/e.txt

  // A missing folder lists nothing and leaves the list as it was.
  if fileList('missing', '*', L, True) then WriteLn(IntToStr(L.Count));  // expect: 4

  // Copying a file onto itself is refused and leaves it whole.
  Size := fileSize('t/a.txt');
  if not fileCopy('t/a.txt', 't/./a.txt', False) then WriteLn('self copy refused');  // expect: self copy refused
  if (Size > 0) and (fileSize('t/a.txt') = Size) then WriteLn('whole');  // expect: whole
end.
