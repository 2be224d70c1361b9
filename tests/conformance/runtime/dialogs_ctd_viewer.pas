// The CTD viewer lists a document's sections and shows the lines of the one picked; it changes
// nothing. A document that is missing shows an empty list.
// answer: set lbSections Body
// answer: press lbSections
// answer: press CloseButton
// answer: press CloseButton
var
  L: TStringList;
  Before: String;

// Whether a step of a dialog, Back steps before the last one recorded, began showing this text
// (each step of the transcript holds what the controls held when it began).
procedure Shown(const Text: String; Back: Integer);
var
  Lines: TStringList;
begin
  Lines := TStringList.Create;
  Lines.LoadFromFile('transcript.jsonl');
  if Pos(Text, Lines[Lines.Count - 1 - Back]) > 0 then WriteLn('shown: ' + Text) else WriteLn('not shown: ' + Text);
  Lines.Free;
end;

begin
  iniWriteString('doc.ini', 'Properties', 'Title', 'Viewed');
  fileCompress('doc.ini', 'doc.ctd');
  L := TStringList.Create;
  L.Add('first line of the intro');
  CTDAddSection('doc.ctd', 'Intro', L);
  L.Clear;
  L.Add('the body, line one');
  L.Add('the body, line two');
  CTDAddSection('doc.ctd', 'Body', L);
  Before := strFileToString('doc.ctd');

  dlgViewCTDFile('doc.ctd', 'Document');
  // The first section is shown at first; once Body is picked, its lines instead.
  Shown('first line of the intro', 1);  // expect: shown: first line of the intro
  Shown('the body, line two', 0);  // expect: shown: the body, line two
  Shown('first line of the intro', 0);  // expect: not shown: first line of the intro
  if strFileToString('doc.ctd') = Before then WriteLn('unchanged');  // expect: unchanged

  dlgViewCTDFile('missing.ctd', 'Nothing');
  Shown('"Nothing"', 0);  // expect: shown: "Nothing"
  L.Free;
end.
