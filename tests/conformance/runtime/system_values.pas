// The environment, the command line, names and pauses.
begin
  sysSetEnvVar('OSTREL_TEST_VALUE', 'a b=c');
  WriteLn(sysGetEnvVar('OSTREL_TEST_VALUE'));  // expect: a b=c
  // Programs started afterwards see it.
  ShellRunWait('sh', '-c' + #10 + 'printf "%s" "$OSTREL_TEST_VALUE" > seen.txt', wt_Hide);
  WriteLn(strTrim(strFileToString('seen.txt')));  // expect: a b=c
  sysSetEnvVar('OSTREL_TEST_VALUE', '');
  WriteLn('[' + sysGetEnvVar('OSTREL_TEST_VALUE') + '][' + sysGetEnvVar('OSTREL_NEVER_SET_VALUE') + ']');  // expect: [][]
  sysSetEnvVar('BAD=NAME', 'x');
  WriteLn('[' + sysGetEnvVar('BAD') + ']');  // expect: []

  WriteLn(IntToStr(Ord(FileExistsUTF8(sysParamString(0)))));  // expect: 1
  WriteLn('[' + sysParamString(sysParamCount + 1) + '][' + sysParamString(-1) + ']');  // expect: [][]

  WriteLn(IntToStr(Ord(strGetUserName <> '')) + IntToStr(Ord(strGetComputerName <> '')));  // expect: 11
  sysSetEnvVar('WINDIR', '/srv/win/');
  WriteLn(strGetWindowsDirectory);  // expect: /srv/win
  sysSetEnvVar('WINDIR', '');
  Sleep(1);
  Sleep(-5);
  WriteLn('slept');  // expect: slept
end.
