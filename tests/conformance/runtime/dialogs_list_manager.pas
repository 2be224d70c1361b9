// The list manager edits the script's list for real: its tool buttons ask their questions with
// the exact texts, and only OK hands the edits back.
var
  L, Missing: TStringList;

procedure Show(const Name: String; L: TStringList);
var
  i: Integer;
  s: String;
begin
  s := Name + ':';
  for i := 0 to L.Count - 1 do s := s + ' [' + L[i] + ']';
  WriteLn(s);
end;

// Whether a question or notice with this text was shown (the transcript records every dialog).
procedure Asked(const Text: String);
begin
  if Pos('"' + Text + '"', strFileToString('transcript.jsonl')) > 0 then WriteLn('asked: ' + Text)
  else WriteLn('not asked: ' + Text);
end;

begin
  listCreate(L);
  L.Add('b');
  L.Add('a');
  L.Add('A');
  dlgListManager('Items', L);
  Show('edited', L);  // expect: edited: [c]
  Asked('Enter item:');  // expect: asked: Enter item:
  Asked('Okay to remove [1] items?');  // expect: asked: Okay to remove [1] items?
  Asked('No duplicates to remove!');  // expect: asked: No duplicates to remove!
  Asked('Sort list?');  // expect: asked: Sort list?
  Asked('Edit item:');  // expect: asked: Edit item:
  Asked('Are you sure you want to delete these 2 items?');  // expect: asked: Are you sure you want to delete these 2 items?

  // Cancel keeps the list as it was, whatever was done inside; deleting with nothing selected
  // asks about 0 items and deletes nothing.
  dlgListManager('Items', L);
  Show('cancelled', L);  // expect: cancelled: [c]
  Asked('Are you sure you want to delete these 0 items?');  // expect: asked: Are you sure you want to delete these 0 items?
  Asked('Are you sure you want to clear 1 items?');  // expect: asked: Are you sure you want to clear 1 items?

  // Moving down, an empty answer to Add, and No to a question change nothing else.
  L.Add('d');
  L.Add('e');
  dlgListManager('Items', L);
  Show('moved', L);  // expect: moved: [d] [c] [e]

  // A nil list shows nothing and takes no step.
  Missing := nil;
  dlgListManager('Nothing', Missing);
  WriteLn(IntToStr(Ord(Missing = nil)));  // expect: 1
  L.Free;
end.
// First call: add "c", remove the duplicate "A", find none the second time, sort, move "c" up,
// edit the first entry to "z", delete "z" and "b", OK.
// answer: press ToolButton1
// answer: set txtValue c
// answer: press OK
// answer: press btnDeleteDuplicates
// answer: press BitBtn1
// answer: press btnDeleteDuplicates
// answer: press OK
// answer: press ToolButton9
// answer: press BitBtn1
// answer: set lbList c
// answer: press ToolButton11
// answer: set lbList 0
// answer: press ToolButton3
// answer: set txtValue z
// answer: press OK
// answer: set lbList -1
// answer: set lbList b
// answer: set lbList z
// answer: press ToolButton5
// answer: press BitBtn1
// answer: press OKButton
// Second call: delete with nothing selected, clear, then Cancel.
// answer: set lbList -1
// answer: press ToolButton5
// answer: press BitBtn1
// answer: press ToolButton7
// answer: press BitBtn1
// answer: press CancelButton
// Third call: move "c" down, add nothing, refuse sorting, OK.
// answer: set lbList c
// answer: press ToolButton12
// answer: press ToolButton1
// answer: press OK
// answer: press ToolButton9
// answer: press BitBtn2
// answer: press OKButton
