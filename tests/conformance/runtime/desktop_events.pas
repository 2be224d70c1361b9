// Events reach script procedures: a button's click, an edit's change, a check box's click, a
// menu item's click, a form's close with the action the handler picks; a handler frees the
// control it runs for; drag events are kept and read back, never fired.
var
  F: TForm;
  B, Other: TButton;
  E: TEdit;
  C: TCheckBox;
  Item: TMenuItem;
  Count: Integer;
  Notify: TNotifyEvent;
  Drop: TDragDropEvent;

procedure ButtonClick(Sender: TObject);
begin
  Count := Count + 1;
  WriteLn('clicked ' + TButton(Sender).Name + ' ' + IntToStr(Count));
end;

procedure EditChange(Sender: TObject);
begin
  WriteLn('changed to [' + TEdit(Sender).Text + ']');
end;

procedure CheckClick(Sender: TObject);
begin
  if TCheckBox(Sender).Checked then WriteLn('check on') else WriteLn('check off');
end;

procedure ItemClick(Sender: TObject);
begin
  WriteLn('menu ' + TMenuItem(Sender).Caption);
end;

procedure FreeSelf(Sender: TObject);
begin
  WriteLn('freeing ' + TButton(Sender).Name);
  Sender.Free;
end;

procedure FormClose(Sender: TObject; var Action: TCloseAction);
begin
  WriteLn('closing');
  Action := caFree;
end;

procedure FormCloseQuery(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := Count > 2;
  if not CanClose then WriteLn('not yet');
end;

procedure DragDrop(Sender, Source: TObject; X, Y: Integer);
begin
  WriteLn('dropped at ' + IntToStr(X) + ',' + IntToStr(Y));
end;

begin
  F := TForm.CreateNew(nil);
  B := TButton.Create(F);
  B.Name := 'btnGo';
  B.Parent := F;
  B.OnClick := @ButtonClick;
  B.Click;  // expect: clicked btnGo 1
  Notify := B.OnClick;
  Notify(B);  // expect: clicked btnGo 2

  E := TEdit.Create(F);
  E.Parent := F;
  E.OnChange := @EditChange;
  E.Text := 'abc';  // expect: changed to [abc]
  E.Text := 'abc';
  E.Clear;  // expect: changed to []

  C := TCheckBox.Create(F);
  C.Parent := F;
  C.OnClick := @CheckClick;
  C.Checked := True;  // expect: check on
  C.Checked := False;  // expect: check off

  Item := NewItem('Save', 0, False, True, @ItemClick, 0, 'mnuSave');
  Item.Click;  // expect: menu Save
  Item.OnClick := nil;
  Item.Click;
  Item.Free;

  // A handler that frees its own control: the click ends, the control is gone afterwards.
  Other := TButton.Create(F);
  Other.Name := 'btnFree';
  Other.Parent := F;
  Other.OnClick := @FreeSelf;
  Other.Click;  // expect: freeing btnFree
  WriteLn(IntToStr(F.ControlCount));  // expect: 3
  try
    Other.Click;
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Object was freed or is unknown
  end;

  // Drag events are kept, never fired.
  B.OnDragDrop := @DragDrop;
  Drop := B.OnDragDrop;
  Drop(B, B, 3, 4);  // expect: dropped at 3,4

  // Close asks OnCloseQuery, then OnClose decides: caFree releases the form.
  F.OnCloseQuery := @FormCloseQuery;
  F.OnClose := @FormClose;
  F.Close;  // expect: not yet
  B.Click;  // expect: clicked btnGo 3
  F.Close;  // expect: closing
  Application.ProcessMessages;
  try
    F.Show;
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Object was freed or is unknown
  end;
end.
