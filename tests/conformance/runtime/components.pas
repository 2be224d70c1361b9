// Components: the owner tree (an owner frees what it owns, once; a component freed first leaves
// its owner), names checked and found, Tag, and the index in the owner's list.
var
  Owner, A, B, C, Other: TComponent;

begin
  Owner := TComponent.Create(nil);
  A := TComponent.Create(Owner);
  B := TComponent.Create(Owner);
  C := TComponent.Create(nil);
  A.Name := 'First';
  B.Name := 'Second';
  B.Tag := 42;
  WriteLn(IntToStr(Owner.ComponentCount) + ' ' + Owner.Components[1].Name + ' ' + IntToStr(B.ComponentIndex));  // expect: 2 Second 1
  if Owner.FindComponent('SECOND') = B then WriteLn('found ' + IntToStr(Owner.FindComponent('second').Tag));  // expect: found 42
  if Owner.FindComponent('none') = nil then WriteLn('not found');  // expect: not found
  if A.Owner = Owner then WriteLn('owned');  // expect: owned

  // Names: identifiers, unique among one owner's components (letter case ignored).
  try
    A.Name := '2nd';
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: '2nd' is not a valid component name
  end;
  try
    A.Name := 'SECOND';
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: A component named SECOND already exists
  end;
  C.Name := 'Second';  // another owner (none): no clash
  A.Name := '';
  WriteLn('name [' + A.Name + ']');  // expect: name []

  // Moving between owners; the index moves within one.
  Other := TComponent.Create(nil);
  Other.InsertComponent(A);
  WriteLn(IntToStr(Owner.ComponentCount) + ' ' + IntToStr(Other.ComponentCount));  // expect: 1 1
  B.ComponentIndex := 0;
  Owner.InsertComponent(A);
  A.ComponentIndex := 0;
  WriteLn(IntToStr(A.ComponentIndex) + ' ' + IntToStr(B.ComponentIndex));  // expect: 0 1
  try
    Owner.InsertComponent(C);  // named Second like B
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: A component named Second already exists
  end;

  // Freed first: it leaves its owner, which does not free it again.
  A.Free;
  WriteLn('after free ' + IntToStr(Owner.ComponentCount));  // expect: after free 1

  // The owner frees what it owns: the script's variables name freed objects then.
  Owner.Free;
  try
    WriteLn(B.Name);
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Object was freed or is unknown
  end;
  // What the script made and did not free goes at the end of the run, each once.
  B := TComponent.Create(C);
  A := TComponent.Create(B);
end.
