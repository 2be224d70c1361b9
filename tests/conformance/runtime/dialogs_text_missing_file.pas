// The editor on a file that cannot be read fails before anything is shown (no answer is taken).
begin
  dlgTextEdit('no such file.txt', '', 'Editor');
  WriteLn('not reached');
end.
// expect runtime error: Exception: Cannot open file "no such file.txt": no such file.txt: No such file or directory
