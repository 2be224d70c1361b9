// Collections own their items: items made by Add or Insert (or created for the collection) are
// counted, numbered and found; freeing an item takes it out; freeing the collection frees them.
var
  C, D: TCollection;
  A, B, X: TCollectionItem;
  i: Integer;
  s: String;

begin
  C := TCollection.Create;
  A := C.Add;
  B := C.Add;
  A.DisplayName := 'alpha';
  X := TCollectionItem.Create(C);
  X.DisplayName := 'created';
  B.DisplayName := 'beta';
  WriteLn(IntToStr(C.Count) + ' ' + IntToStr(B.ID) + ' ' + IntToStr(X.Index));  // expect: 3 1 2
  if C.FindItemID(2) = X then WriteLn('by id');  // expect: by id
  if C.FindItemID(7) = nil then WriteLn('no such id');  // expect: no such id
  X.Index := 0;
  A := C.Insert(1);
  A.DisplayName := 'inserted';
  for i := 0 to C.Count - 1 do s := s + C.Items[i].DisplayName + ' ';
  WriteLn(s);  // expect: created inserted alpha beta 
  if C.Items[1].Collection = C then WriteLn('its collection');  // expect: its collection

  B.Free;
  WriteLn(IntToStr(C.Count));  // expect: 3

  // Assign copies the items; a component is not a collection.
  D := TCollection.Create;
  D.Assign(C);
  WriteLn(IntToStr(D.Count) + ' ' + D.Items[2].DisplayName);  // expect: 3 alpha
  try
    D.Assign(TComponent.Create(nil));
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Cannot assign a TComponent to a TCollection
  end;

  // Moving an item to another collection.
  X.Collection := D;
  WriteLn(IntToStr(C.Count) + ' ' + IntToStr(D.Count));  // expect: 2 4

  C.Free;
  try
    WriteLn(A.DisplayName);
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Object was freed or is unknown
  end;
  D.Clear;
  WriteLn(IntToStr(D.Count));  // expect: 0
end.
