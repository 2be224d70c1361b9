// A form built by the script: controls on it by owner and parent, properties read back as
// written, the objects the library hands out as their own classes, menus, and an owner that frees
// what it owns once.
var
  F: TForm;
  B: TButton;
  E: TEdit;
  L: TListBox;
  C: TCheckBox;
  P: TPanel;
  Lbl: TLabel;
  M: TMainMenu;
  FileItem, OpenItem, Found: TMenuItem;
  Comp: TComponent;
  i: Integer;

begin
  F := TForm.CreateNew(nil);
  F.Name := 'frmTest';
  F.Caption := 'Test';
  F.SetBounds(10, 20, 300, 200);
  F.Position := poScreenCenter;
  F.BorderIcons := [biSystemMenu, biMaximize];
  WriteLn(F.Caption + ' ' + IntToStr(F.Left) + ',' + IntToStr(F.Top) + ' ' + IntToStr(F.Width) + 'x' + IntToStr(F.Height));  // expect: Test 10,20 300x200
  if F.Position = poScreenCenter then WriteLn('centred');  // expect: centred
  if (biMaximize in F.BorderIcons) and not (biMinimize in F.BorderIcons) then WriteLn('icons');  // expect: icons
  if not F.Visible then WriteLn('hidden');  // expect: hidden

  B := TButton.Create(F);
  B.Name := 'btnOK';
  B.Parent := F;
  B.Caption := '&OK';
  B.ModalResult := mrOk;
  B.SetBounds(8, 150, 75, 25);
  E := TEdit.Create(F);
  E.Name := 'edtName';
  E.Parent := F;
  E.Text := 'hello';
  E.MaxLength := 3;
  P := TPanel.Create(F);
  P.Parent := F;
  P.Align := alTop;
  P.Height := 40;
  Lbl := TLabel.Create(F);
  Lbl.Parent := P;
  Lbl.Caption := 'Name';
  C := TCheckBox.Create(F);
  C.Parent := F;
  C.Checked := True;
  L := TListBox.Create(F);
  L.Parent := F;
  L.Items.Add('one');
  L.Items.Add('two');
  L.ItemIndex := 1;

  WriteLn(B.Caption + ' ' + IntToStr(B.ModalResult) + ' ' + IntToStr(B.Left) + ' ' + IntToStr(B.Width));  // expect: &OK 1 8 75
  WriteLn(E.Text + ' ' + IntToStr(E.MaxLength));  // expect: hel 3
  E.Text := 'abcdef';
  WriteLn(E.Text);  // expect: abc
  WriteLn(IntToStr(P.Top) + ' ' + IntToStr(P.Width) + ' ' + IntToStr(P.Height));  // expect: 0 300 40
  if C.Checked and (C.State = cbChecked) then WriteLn('checked');  // expect: checked
  WriteLn(L.Items[L.ItemIndex] + ' ' + IntToStr(L.Items.Count));  // expect: two 2
  WriteLn(IntToStr(F.ControlCount) + ' ' + IntToStr(P.ControlCount) + ' ' + IntToStr(F.ComponentCount));  // expect: 5 1 6
  if Lbl.Parent = P then WriteLn('label on panel');  // expect: label on panel

  // What the library hands out is the class the script made.
  for i := 0 to F.ControlCount - 1 do
    if F.Controls[i] is TButton then WriteLn('button at ' + IntToStr(i) + ' ' + TButton(F.Controls[i]).Caption);  // expect: button at 0 &OK
  Comp := F.FindComponent('edtName');
  if Comp is TEdit then WriteLn('found ' + TEdit(Comp).Text);  // expect: found abc
  if B.Owner is TForm then WriteLn('owned by ' + TForm(B.Owner).Caption);  // expect: owned by Test

  // Stored properties read back what was written.
  B.DragMode := dmAutomatic;
  B.DragCursor := crHandPoint;
  E.OEMConvert := True;
  E.CTL3D := False;
  L.ParentColor := True;
  if (B.DragMode = dmAutomatic) and (B.DragCursor = crHandPoint) and E.OEMConvert and not E.CTL3D and L.ParentColor then
    WriteLn('stored');  // expect: stored
  F.Font.Size := 12;
  F.Font.Style := [fsBold];
  F.Color := clYellow;
  WriteLn(IntToStr(F.Font.Size) + ' ' + IntToHex(F.Color, 6));  // expect: 12 00FFFF
  if fsBold in F.Font.Style then WriteLn('bold');  // expect: bold

  // Menus by hand and by the menu routines.
  M := TMainMenu.Create(F);
  FileItem := TMenuItem.Create(F);
  FileItem.Caption := '&File';
  M.Items.Add(FileItem);
  OpenItem := NewItem('&Open', TextToShortCut('Ctrl+O'), False, True, nil, 0, 'mnuOpen');
  FileItem.Add(OpenItem);
  FileItem.Add(NewLine);
  FileItem.Add(NewItem('E&xit', 0, False, True, nil, 0, 'mnuExit'));
  F.Menu := M;
  WriteLn(IntToStr(M.Items.Count) + ' ' + IntToStr(FileItem.Count) + ' ' + ShortCutToText(OpenItem.ShortCut));  // expect: 1 3 Ctrl+O
  Found := FileItem.Find('Exit');
  if Found <> nil then WriteLn(Found.Name + ' ' + IntToStr(Found.MenuIndex));  // expect: mnuExit 2
  if FileItem.Items[1].IsLine and (OpenItem.Parent = FileItem) then WriteLn('line');  // expect: line
  M := NewMenu(F, 'mnuOther', [NewSubMenu('&Edit', 0, 'mnuEdit', [NewItem('Cu&t', 0, False, True, nil, 0, 'mnuCut')], True)]);
  WriteLn(M.Name + ' ' + M.Items.Items[0].Caption + ' ' + M.Items.Items[0].Items[0].Name);  // expect: mnuOther &Edit mnuCut

  // The owner frees what it owns, once: the script's variables name freed objects afterwards.
  F.Free;
  try
    WriteLn(B.Caption);
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Object was freed or is unknown
  end;
end.
