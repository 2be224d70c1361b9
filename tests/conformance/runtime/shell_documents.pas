// Documents, verbs and sounds go to the desktop; in this run they are recorded in the transcript.
var
  SavedPath: String;
begin
  shellOpen('report.txt');
  shellOpen('-rf');
  ShellVerb('print', '-x.txt');
  ShellVerb('open', '');
  ShellVerbParams('open', 'https://example.org/a b', '--new-window');

  // A sound plays through the first player on the path; a missing file plays nothing.
  dirForce('bin');
  ShellRunWait('sh', '-c' + #10 + 'printf "#!/bin/sh\n" > bin/aplay && chmod +x bin/aplay', wt_Hide);
  fileLog('beep.wav', 'x');
  SavedPath := sysGetEnvVar('PATH');
  sysSetEnvVar('PATH', GetCurrentDir + '/bin');
  sndPlaySound('missing.wav');
  sndPlaySound('beep.wav');
  sndMCIString('open beep.wav type waveaudio alias Beep');
  sndMCIString('play BEEP');
  sndMCIString('close all');
  sysSetEnvVar('PATH', SavedPath);

  WriteLn(strReplaceAll(strFileToString('transcript.jsonl'), #13, ''));
  // expect: {"kind":"ShellVerb","verb":"open","document":"report.txt","run":["xdg-open","report.txt"]}
  // expect: {"kind":"ShellVerb","verb":"open","document":"-rf","run":["xdg-open","./-rf"]}
  // expect: {"kind":"ShellVerb","verb":"print","document":"-x.txt","run":["lp","./-x.txt"]}
  // expect: {"kind":"ShellVerb","verb":"open","document":"https://example.org/a b","run":["xdg-open","https://example.org/a b"]}
  // expect: {"kind":"PlaySound","verb":"","document":"beep.wav","run":["aplay","--","beep.wav"]}
  // expect: {"kind":"PlaySound","verb":"play","document":"beep.wav","run":["aplay","--","beep.wav"]}
  // expect:
end.
