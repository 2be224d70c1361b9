// Network functions that answer without any peer: what is refused before anything is sent,
// and the machine's own addresses.
var
  Made, Parts: TStringList;
  L: TStrings;
  i: Integer;
  before: String;

procedure Check(const What: String; Answer: Boolean);
begin
  if Answer then WriteLn(What + ': true') else WriteLn(What + ': false');
end;

begin
  Made := TStringList.Create;
  Made.Add('precious');
  Made.SaveToFile('keep.txt');
  Made.Free;
  before := strFileToString('keep.txt');

  // Bad ports and texts that would smuggle in FTP commands: false, the local file untouched.
  Check('port 0', netFTPGet('127.0.0.1', '0', '', 'a.txt', 'keep.txt', '', ''));  // expect: port 0: false
  Check('port text', netFTPGet('127.0.0.1', 'ftp', '', 'a.txt', 'keep.txt', '', ''));  // expect: port text: false
  Check('user', netFTPGet('127.0.0.1', '21', '', 'a.txt', 'keep.txt', 'me'#13#10'QUIT', ''));  // expect: user: false
  Check('no file name', netFTPGet('127.0.0.1', '21', '', '', 'keep.txt', '', ''));  // expect: no file name: false
  Check('untouched', strFileToString('keep.txt') = before);  // expect: untouched: true
  // An upload of a file that is not there sends nothing.
  Check('put missing', netFTPPut('127.0.0.1', '21', '', 'a.txt', 'missing.txt', '', ''));  // expect: put missing: false

  // Only http and https are spoken; a POST failure reaches the script as an exception and
  // leaves the local file as it was.
  try
    netHttpPost('file:///etc/hostname', 'keep.txt');
    WriteLn('posted');
  except
    WriteLn('post refused');  // expect: post refused
  end;
  Check('still untouched', strFileToString('keep.txt') = before);  // expect: still untouched: true

  // Nothing to ask.
  WriteLn(IntToStr(netPing('')));  // expect: -1
  Check('sync', netSyncTime(''));  // expect: sync: false

  // The machine's IPv4 addresses: at least one, each dotted-decimal, none twice.
  L := netGetIPS;
  Check('some', L.Count > 0);  // expect: some: true
  for i := 0 to L.Count - 1 do
  begin
    Parts := nil;
    strParse(Parts, L[i], '.');
    if Parts.Count <> 4 then WriteLn('not dotted: ' + L[i]);
    Parts.Free;
  end;
  Parts := TStringList.Create;
  Parts.AddStrings(L);
  listDelDuplicates(Parts);
  Check('each once', Parts.Count = L.Count);  // expect: each once: true
  Parts.Free;
  L.Free;
end.
