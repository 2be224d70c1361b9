// The text editor, the text pad and the selector: their actions (by name, menu entry or
// shortcut) edit, open and save for real; only OK hands lines or a choice back to the script.
var
  L, P, S, Fresh: TStringList;

procedure Show(const Name: String; L: TStringList);
var
  i: Integer;
  s: String;
begin
  s := Name + ':';
  for i := 0 to L.Count - 1 do s := s + ' [' + L[i] + ']';
  WriteLn(s);
end;

procedure Asked(const Text: String);
begin
  if Pos('"' + Text + '"', strFileToString('transcript.jsonl')) > 0 then WriteLn('asked: ' + Text)
  else WriteLn('not asked: ' + Text);
end;

function FileText(const Name: String): String;
begin
  Result := strReplaceAll(strReplaceAll(strFileToString(Name), #13, ''), #10, '|');
end;

begin
  listCreate(L);
  L.Add('first');
  L.Add('second');
  L.SaveToFile('notes.txt');

  dlgTextEdit('notes.txt', '', 'Editor');
  WriteLn(FileText('notes.txt'));  // expect: one|
  WriteLn(FileText('copy.txt'));  // expect: two|
  Asked('Are you sure, any unsaved progress will be lost?');  // expect: asked: Are you sure, any unsaved progress will be lost?
  Asked('Text Editor, part of Ostrelan');  // expect: asked: Text Editor, part of Ostrelan

  dlgTextEditList(L, 'About this list', 'List');
  Show('edited', L);  // expect: edited: [alpha]
  Asked('About this list');  // expect: asked: About this list
  dlgTextEditList(L, '', 'List');
  Show('cancelled', L);  // expect: cancelled: [alpha]

  // The pad makes a list for a nil variable; read-only, it has no OK to hand changes back.
  P := nil;
  dlgTextPad('Pad', P, False);
  Show('pad', P);  // expect: pad: [pad text]
  WriteLn(FileText('pad.log'));  // expect: pad text|
  dlgTextPad('Pad', P, True);
  Show('read-only', P);  // expect: read-only: [pad text]

  listCreate(S);
  S.Add('red');
  S.Add('green');
  S.Add('blue');
  WriteLn(IntToStr(dlgSelector('Pick', S)));  // expect: 1
  WriteLn(IntToStr(dlgSelector('Pick', S)));  // expect: -1
  WriteLn(IntToStr(dlgSelector('Pick', S)));  // expect: -1
  Fresh := nil;
  WriteLn(IntToStr(dlgSelector('Pick', Fresh)));  // expect: -1
  WriteLn(IntToStr(Fresh.Count));  // expect: 0
  L.Free;
  P.Free;
  S.Free;
  Fresh.Free;
end.
// The editor: save by shortcut, save as (the default extension added), save by the menu entry,
// New (asked), About, a failing Open (told in a message box; the editor stays), Cancel.
// answer: set memEdit one
// answer: press Ctrl+S
// answer: press actFileSaveAs
// answer: set FileName copy
// answer: press OK
// answer: set memEdit two
// answer: press mnuFileSave
// answer: press actFileNew
// answer: press BitBtn1
// answer: press actHelpAbout
// answer: press OK
// answer: press actSettingsWordWrap
// answer: press actFileOpen
// answer: set FileName missing.txt
// answer: press OK
// answer: press OK
// answer: press CancelButton
// The list in the editor: About shows the script's text; OK, then Cancel.
// answer: press Ctrl+F1
// answer: press OK
// answer: set memEdit alpha
// answer: press OKButton
// answer: set memEdit beta
// answer: press CancelButton
// The pad: Save As (a .log file keeps its extension), OK; read-only: OK does nothing, Cancel.
// answer: set memEdit pad text
// answer: press actFileSaveAs
// answer: set FileName pad.log
// answer: press OK
// answer: press OKButton
// answer: press OKButton
// answer: press CancelButton
// The selector: a choice with OK, OK without a choice, a choice cancelled, an empty list.
// answer: set lbSelector green
// answer: press OKButton
// answer: press OKButton
// answer: set lbSelector blue
// answer: press CancelButton
// answer: press OKButton
