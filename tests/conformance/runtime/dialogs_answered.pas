// The simple dialogs answered by the answer file: each dialog takes the next step, its controls
// named as the dialog names them, and gives the script what the person chose.
var
  User, Pass, Path: String;
begin
  ShowMessage('Hello' + #13#10 + 'there');              // a message takes its step too
  WriteLn(IntToStr(dlgAsk('Go on?')));                   // expect: 1
  WriteLn(IntToStr(dlgAsk('Really?')));                  // expect: 0
  WriteLn(dlgInput('Name', 'Your name?', 'nobody'));     // expect: Ada
  WriteLn(dlgInput('Name', 'Your name?', 'nobody'));     // expect: nobody
  User := 'old';
  Pass := 'secret';
  dlgUserPass(User, Pass);
  WriteLn(User + '/' + Pass);                            // expect: bob/hunter2
  dlgUserPass(User, Pass);
  WriteLn('[' + User + '/' + Pass + ']');                // expect: [/]
  WriteLn(IntToStr(dlgColor('Colour')));                 // expect: 255
  WriteLn(IntToStr(dlgColor('Colour')));                 // expect: 16777215
  dlgWarning('Careful', 'Disk almost full');
  Path := dlgSave('Save as', 'Text files|*.txt', 'txt');
  WriteLn(strExtractFileName(Path));                     // expect: report.txt
  Path := dlgSave('Save as', 'Text files|*.txt', 'txt');
  WriteLn(strExtractFileName(Path));                     // expect: report.csv
  WriteLn('[' + dlgOpen('Open', 'All|*') + ']');         // expect: []
  WriteLn(strExtractFileName(dlgDirectory('Folder', '/tmp')));  // expect: tmp
end.
// answer: press OK
// answer: press BitBtn1
// answer: press BitBtn2
// answer: set txtValue Ada
// answer: press OK
// answer: set txtValue Ada
// answer: press Cancel
// answer: set txtUsername bob
// answer: set txtPassword hunter2
// answer: press BitBtn1
// answer: set txtUsername eve
// answer: press BitBtn2
// answer: set Color #FF0000
// answer: press OK
// answer: press Cancel
// answer: press CloseButton
// answer: set FileName report
// answer: press OK
// answer: set FileName report.csv
// answer: press OK
// answer: press Cancel
// answer: press OK
