// What a control cannot do is a script error with the library's message, never a crash: a parent
// cycle, sizes out of range, item indexes out of range, picture sizes out of range.
var
  F: TForm;
  P, Q: TPanel;
  L: TListBox;
  R: TRadioGroup;
  Bmp: TBitmap;

procedure Try1(const What: string);
begin
  WriteLn(What + ': ' + ExceptionToString(ExceptionType, ExceptionParam));
end;

begin
  F := TForm.CreateNew(nil);
  P := TPanel.Create(F);
  P.Parent := F;
  Q := TPanel.Create(F);
  Q.Parent := P;
  try P.Parent := Q; except Try1('cycle'); end;  // expect: cycle: Exception: A control cannot be placed on itself or on one of its own children
  try P.Parent := P; except Try1('itself'); end;  // expect: itself: Exception: A control cannot be placed on itself or on one of its own children
  try P.Width := -5; except Try1('negative'); end;  // expect: negative: Exception: Width must be from 0 to 32767, not -5
  try P.Height := 100000; except Try1('huge'); end;  // expect: huge: Exception: Height must be from 0 to 32767, not 100000
  WriteLn(IntToStr(P.Width) + ' ' + IntToStr(P.Height));  // expect: 185 41

  L := TListBox.Create(F);
  L.Parent := F;
  L.Items.Add('a');
  try L.ItemIndex := 1; except Try1('item index'); end;  // expect: item index: Exception: Item index out of range (1)
  try WriteLn(L.Items[3]); except Try1('items'); end;  // expect: items: Exception: List index out of bounds (3)
  try WriteLn(F.Controls[9].Name); except Try1('controls'); end;  // expect: controls: Exception: Control index out of bounds (9)
  R := TRadioGroup.Create(F);
  try R.ItemIndex := 0; except Try1('radio'); end;  // expect: radio: Exception: Item index out of range (0)
  Bmp := TBitmap.Create;
  try Bmp.Width := 20000; except Try1('bitmap'); end;  // expect: bitmap: Exception: Invalid picture size 20000 x 0 (each side 0 to 16384)
  try F.Menu.Items.Add(nil); except Try1('no menu'); end;  // expect: no menu: Null Pointer Exception
  Bmp.Free;
  F.Free;
end.
