// imgFlip24 mirrors pixel for pixel: both flags turn the picture by half a turn, one flag mirrors
// that way, none leaves it as it was; pictures one pixel wide or high too.
var
  B: TBitmap;

// A W x H picture whose pixel (x, y) has the colour x + 16 * y, in slot 1.
procedure Make(W, H: Integer);
var
  x, y: Integer;
begin
  B.Width := W;
  B.Height := H;
  for y := 0 to H - 1 do
    for x := 0 to W - 1 do
      B.Canvas.Pixels[x, y] := x + 16 * y;
  B.SaveToFile('in.bmp');
  imgCreate(1);
  imgLoadFromFile(1, 'in.bmp');
end;

// The colours of slot 1, rows separated by "/".
function Dump: string;
var
  x, y: Integer;
begin
  imgSaveToFile(1, 'out.png');
  B.LoadFromFile('out.png');
  Result := '';
  for y := 0 to B.Height - 1 do
  begin
    if y > 0 then Result := Result + '/';
    for x := 0 to B.Width - 1 do
    begin
      if x > 0 then Result := Result + ',';
      Result := Result + IntToStr(B.Canvas.Pixels[x, y]);
    end;
  end;
end;

function Flag(Value: Boolean): string;
begin
  if Value then Result := 'T' else Result := 'F';
end;

procedure Flip(W, H: Integer; Horiz, Vert: Boolean);
begin
  Make(W, H);
  imgFlip24(1, Horiz, Vert);
  WriteLn(IntToStr(W) + 'x' + IntToStr(H) + ' ' + Flag(Horiz) + Flag(Vert) + ': ' + Dump);
end;

begin
  B := TBitmap.Create;
  Flip(3, 2, True, True);  // expect: 3x2 TT: 18,17,16/2,1,0
  Flip(3, 2, True, False);  // expect: 3x2 TF: 2,1,0/18,17,16
  Flip(3, 2, False, True);  // expect: 3x2 FT: 16,17,18/0,1,2
  Flip(3, 2, False, False);  // expect: 3x2 FF: 0,1,2/16,17,18
  Flip(1, 3, True, True);  // expect: 1x3 TT: 32/16/0
  Flip(4, 1, True, True);  // expect: 4x1 TT: 3,2,1,0
  Flip(1, 1, True, True);  // expect: 1x1 TT: 0
  B.Free;
end.
