// With statements: fields of a record reached without the variable's name, two variables in one
// with, nested withs (the innermost binding wins), and break out of a with inside a loop.
type
  TPoint = record
    X, Y: Integer;
  end;
  TBox = record
    Name: string;
    Size: Integer;
  end;
var
  p: TPoint;
  b: TBox;
  pts: array of TPoint;
  i, X: Integer;
begin
  X := 100;
  with p do
  begin
    X := 3;
    Y := 4;
  end;
  WriteLn(IntToStr(p.X) + ',' + IntToStr(p.Y) + ' ' + IntToStr(X)); // expect: 3,4 100

  with p, b do
  begin
    Name := 'box';
    Size := X * Y;
  end;
  WriteLn(b.Name + ' ' + IntToStr(b.Size)); // expect: box 12

  SetArrayLength(pts, 3);
  for i := 0 to 2 do
    with pts[i] do
    begin
      X := i;
      Y := i * i;
    end;
  WriteLn(IntToStr(pts[2].X) + ',' + IntToStr(pts[2].Y)); // expect: 2,4

  for i := 0 to 2 do
  begin
    with pts[i] do
      with p do
        X := X + 1;
  end;
  WriteLn(IntToStr(p.X) + ' ' + IntToStr(pts[0].X)); // expect: 6 0

  i := 0;
  while i < 10 do
  begin
    i := i + 1;
    with p, b do
    begin
      if i = 3 then break;
      Size := Size + 1;
    end;
  end;
  WriteLn(IntToStr(i) + ' ' + IntToStr(b.Size)); // expect: 3 14
end.
