// Programs started without a shell: argument vectors, quoting, output, exit codes.
var
  Res: String;
  i: Integer;

function Lines(const s: String): String;
begin
  Result := strReplaceAll(s, #10, '|');
end;

begin
  // The command line is split by the shell's quoting rules, but no shell runs it.
  if shellRunCommand('printf "%s\n" "a b" c', Res) then WriteLn(Lines(Res));  // expect: a b|c|
  if shellRunCommand('printf "[%s]" "; rm -rf ~" ''$HOME'' a\ b "q\"q" ''''', Res) then WriteLn(Res);  // expect: [; rm -rf ~][$HOME][a b][q"q][]
  // The whole output arrives, however large; standard input is empty.
  if shellRunCommand('head -c 10485760 /dev/zero', Res) then WriteLn(IntToStr(Length(Res)));  // expect: 10485760
  if shellRunCommand('cat', Res) then WriteLn('[' + Res + ']');  // expect: []
  // False for a failing exit code, a missing program, an empty or badly quoted line; the
  // output of a failed program still arrives.
  if not shellRunCommand('sh -c "echo partial; exit 3"', Res) then WriteLn('exit 3: ' + Lines(Res));  // expect: exit 3: partial|
  if not shellRunCommand('no-such-program-for-ostrel', Res) then WriteLn('missing: [' + Res + ']');  // expect: missing: []
  if not shellRunCommand('', Res) then WriteLn('empty');  // expect: empty
  if not shellRunCommand('echo "open', Res) then WriteLn('unclosed');  // expect: unclosed

  // ShellRunWait: one argument per line of params, blanks kept inside a line.
  ShellRunWait('touch', 'a b' + #13#10 + 'c', wt_Hide);
  ShellRunWait('touch', 'd e f', wt_ShowNormal);
  WriteLn(IntToStr(Ord(FileExistsUTF8('a b'))) + IntToStr(Ord(FileExistsUTF8('c'))) +
    IntToStr(Ord(FileExistsUTF8('d e f'))) + IntToStr(Ord(FileExistsUTF8('d'))));  // expect: 1110

  // ShellRun returns at once; the program runs on by itself.
  ShellRun('touch', 'started', wt_Min);
  i := 0;
  while not FileExistsUTF8('started') and (i < 500) do begin Sleep(10); i := i + 1; end;
  WriteLn(IntToStr(Ord(FileExistsUTF8('started'))));  // expect: 1

  try
    ShellRun('no-such-program-for-ostrel', '', wt_ShowNormal);
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Failed to execute "no-such-program-for-ostrel": No such file or directory
  end;
  try
    ShellRunWait('./no-such-program-for-ostrel', 'x', wt_ShowNormal);
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Failed to execute "./no-such-program-for-ostrel": No such file or directory
  end;
end.
