// Our own open/save form: the folder's files that the filter lets through, a file picked by its
// name in the list, folders entered by name, and the default extension of DoSave.
var
  Base: String;
begin
  Base := GetCurrentDir;
  dirCreate('docs');
  fileLog('docs/a.txt', 'a');
  fileLog('docs/b.TXT', 'b');
  fileLog('docs/c.csv', 'c');
  WriteLn(strExtractFileName(DoOpen('Open', 'Text files|*.txt|All files|*.*', Base + '/docs/')));  // expect: b.TXT
  WriteLn(ExtractRelativePath(Base + '/', DoOpen('Open', 'Text files|*.txt', Base)));  // expect: docs/a.txt
  WriteLn(strExtractFileName(DoSave('Save', 'CSV|*.csv', Base + '/docs/', 'txt')));  // expect: report.txt
  WriteLn(strExtractFileName(DoSave('Save', 'CSV|*.csv', Base + '/docs/', '.txt')));  // expect: report.csv
  WriteLn(ExtractRelativePath(Base + '/', DoOpen('Open', '', Base + '/docs/')));  // expect: docs/
  WriteLn('[' + DoOpen('Open', '', Base + '/nowhere/at/all') + ']');  // expect: []
end.
// The list shows a.txt and b.TXT only; the second is picked, as a click on it does.
// answer: set lvContent 1
// answer: press OKButton
// answer: set tvBrowser docs
// answer: set lvContent a.txt
// answer: press OKButton
// answer: set txtFile report
// answer: press OKButton
// answer: set txtFile report.csv
// answer: press OKButton
// answer: press OKButton
// answer: press CancelButton
