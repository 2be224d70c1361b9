// Bitmaps and their canvases: sizes, pixels (outside the picture: -1, writes ignored), figures
// with the pen and the brush, text and the pen position, flood fills, drawing one picture on
// another, pen modes, pictures and images, the canvases of controls.
var
  B, C: TBitmap;
  P: TPicture;
  I: TImage;
  F: TForm;
  M: TMemoryStream;
  G: TGraphic;
  Pt: TPoint;
  Pts: array of TPoint;
  Clip: TRect;
  Changes: Integer;

function Rc(L, T, R, Bt: Integer): TRect;
begin
  Result.Left := L;
  Result.Top := T;
  Result.Right := R;
  Result.Bottom := Bt;
end;

function Hex(Color: Integer): string;
begin
  Result := IntToHex(Color, 6);
end;

procedure Counted(Sender: TObject);
begin
  Changes := Changes + 1;
end;

begin
  B := TBitmap.Create;
  WriteLn(IntToStr(Ord(B.Empty)) + ' ' + IntToStr(B.Width));  // expect: 1 0
  B.Width := 20;
  B.Height := 10;
  WriteLn(IntToStr(Ord(B.Empty)) + ' ' + IntToStr(B.Width) + ' x ' + IntToStr(B.Height));  // expect: 0 20 x 10
  // A new bitmap is white; outside it a pixel reads -1 and a write goes nowhere.
  WriteLn(Hex(B.Canvas.Pixels[0, 0]) + ' ' + IntToStr(B.Canvas.Pixels[-1, 0]) + ' ' + IntToStr(B.Canvas.Pixels[20, 9]));  // expect: FFFFFF -1 -1
  B.Canvas.Pixels[20, 0] := clRed;
  B.Canvas.Pixels[3, 2] := clRed;
  WriteLn(Hex(B.Canvas.Pixels[3, 2]));  // expect: 0000FF

  // FillRect leaves out the right and bottom edges; Rectangle draws its outline with the pen
  // inside the same rectangle.
  B.Canvas.Brush.Color := clBlue;
  B.Canvas.FillRect(Rc(0, 0, 5, 5));
  WriteLn(Hex(B.Canvas.Pixels[4, 4]) + ' ' + Hex(B.Canvas.Pixels[5, 5]));  // expect: FF0000 FFFFFF
  B.Canvas.Pen.Color := clLime;
  B.Canvas.Brush.Style := bsClear;
  B.Canvas.Rectangle(10, 0, 20, 10);
  WriteLn(Hex(B.Canvas.Pixels[10, 0]) + ' ' + Hex(B.Canvas.Pixels[19, 9]) + ' ' + Hex(B.Canvas.Pixels[15, 5]));  // expect: 00FF00 00FF00 FFFFFF
  // The inside of the frame filled up to its border; the outside stays.
  B.Canvas.Brush.Style := bsSolid;
  B.Canvas.Brush.Color := clYellow;
  B.Canvas.FloodFill(15, 5, clLime, 0);
  WriteLn(Hex(B.Canvas.Pixels[11, 1]) + ' ' + Hex(B.Canvas.Pixels[18, 8]) + ' ' + Hex(B.Canvas.Pixels[9, 5]));  // expect: 00FFFF 00FFFF FFFFFF
  // The yellow surface filled again, in red.
  B.Canvas.Brush.Color := clRed;
  B.Canvas.FloodFill(12, 3, clYellow, 1);
  WriteLn(Hex(B.Canvas.Pixels[18, 8]) + ' ' + Hex(B.Canvas.Pixels[10, 0]));  // expect: 0000FF 00FF00

  // The pen moves with LineTo and with TextOut, to the text's right end.
  B.Canvas.MoveTo(0, 9);
  B.Canvas.LineTo(8, 9);
  Pt := B.Canvas.PenPos;
  WriteLn(IntToStr(Pt.X) + ',' + IntToStr(Pt.Y) + ' ' + Hex(B.Canvas.Pixels[4, 9]) + ' ' + Hex(B.Canvas.Pixels[8, 9]));  // expect: 8,9 00FF00 FFFFFF
  B.Canvas.TextOut(1, 1, 'Hi');
  Pt := B.Canvas.PenPos;
  if Pt.X = 1 + B.Canvas.TextWidth('Hi') then WriteLn('pen after the text');  // expect: pen after the text
  WriteLn(IntToStr(B.Canvas.TextWidth('')) + ' ' + IntToStr(Ord(B.Canvas.TextHeight('Hg') > 8)));  // expect: 0 1
  Clip := B.Canvas.ClipRect;
  WriteLn(IntToStr(Clip.Right) + ' ' + IntToStr(Clip.Bottom));  // expect: 20 10

  // Figures filled with the brush.
  C := TBitmap.Create;
  C.Width := 21;
  C.Height := 21;
  C.Canvas.Brush.Color := clRed;
  C.Canvas.Pen.Color := clRed;
  C.Canvas.Ellipse(0, 0, 21, 21);
  WriteLn(Hex(C.Canvas.Pixels[10, 10]) + ' ' + Hex(C.Canvas.Pixels[1, 1]));  // expect: 0000FF FFFFFF
  C.Canvas.Brush.Color := clBlue;
  C.Canvas.Pen.Color := clBlue;
  // The right half: counter-clockwise from twelve o'clock to six o'clock is the left half.
  C.Canvas.Pie(0, 0, 21, 21, 10, 0, 10, 21);
  WriteLn(Hex(C.Canvas.Pixels[5, 10]) + ' ' + Hex(C.Canvas.Pixels[15, 10]));  // expect: FF0000 0000FF
  C.Canvas.Brush.Color := clLime;
  C.Canvas.Pen.Color := clLime;
  C.Canvas.RoundRect(0, 0, 21, 21, 6, 6);
  WriteLn(Hex(C.Canvas.Pixels[10, 10]) + ' ' + Hex(C.Canvas.Pixels[0, 0]) + ' ' + Hex(C.Canvas.Pixels[10, 0]));  // expect: 00FF00 FFFFFF 00FF00

  // A polygon filled with the brush, outlined with the pen.
  SetLength(Pts, 3);
  Pts[0].X := 0;
  Pts[0].Y := 20;
  Pts[1].X := 20;
  Pts[1].Y := 20;
  Pts[2].X := 20;
  Pts[2].Y := 0;
  C.Canvas.Brush.Color := clBlue;
  C.Canvas.Pen.Color := clBlack;
  C.Canvas.Polygon(Pts);
  WriteLn(Hex(C.Canvas.Pixels[18, 18]) + ' ' + Hex(C.Canvas.Pixels[20, 20]) + ' ' + Hex(C.Canvas.Pixels[10, 10]));  // expect: FF0000 000000 000000
  C.Canvas.Brush.Color := clLime;
  C.Canvas.Pen.Color := clLime;
  C.Canvas.RoundRect(0, 0, 21, 21, 6, 6);

  // A line drawn twice with pmXor leaves the picture as it was.
  C.Canvas.Pen.Mode := pmXor;
  C.Canvas.Pen.Color := clWhite;
  C.Canvas.MoveTo(0, 10);
  C.Canvas.LineTo(20, 10);
  WriteLn(Hex(C.Canvas.Pixels[10, 10]));  // expect: FF00FF
  C.Canvas.MoveTo(0, 10);
  C.Canvas.LineTo(20, 10);
  WriteLn(Hex(C.Canvas.Pixels[10, 10]));  // expect: 00FF00
  C.Canvas.Pen.Mode := pmCopy;

  // One picture on another: unscaled, stretched, a part of one canvas onto another.
  B.Canvas.Draw(15, 5, C);
  WriteLn(Hex(B.Canvas.Pixels[19, 9]) + ' ' + Hex(B.Canvas.Pixels[15, 5]));  // expect: 00FF00 FFFFFF
  B.Canvas.StretchDraw(Rc(0, 0, 2, 2), C);
  WriteLn(Hex(B.Canvas.Pixels[1, 1]));  // expect: 00FF00
  B.Canvas.CopyRect(Rc(0, 0, 1, 1), C.Canvas, Rc(0, 0, 1, 1));
  WriteLn(Hex(B.Canvas.Pixels[0, 0]));  // expect: FFFFFF

  // Every drawing call is a change.
  B.OnChange := @Counted;
  B.Canvas.MoveTo(0, 0);
  B.Canvas.LineTo(1, 1);
  B.Canvas.Pixels[0, 0] := clBlack;
  WriteLn(IntToStr(Changes) + ' ' + IntToStr(Ord(B.Modified)));  // expect: 2 1

  // A picture copies the bitmap it is given; nil empties it.
  P := TPicture.Create;
  P.Bitmap := B;
  WriteLn(IntToStr(P.Bitmap.Width) + ' x ' + IntToStr(P.Bitmap.Height) + ' ' + Hex(P.Bitmap.Canvas.Pixels[0, 0]));  // expect: 20 x 10 000000
  P.Bitmap := nil;
  WriteLn(IntToStr(Ord(P.Bitmap.Empty)));  // expect: 1
  P.Free;

  // An image's canvas draws on its picture, made the image's size.
  I := TImage.Create(nil);
  I.Width := 30;
  I.Height := 15;
  I.Canvas.Pixels[2, 2] := clRed;
  WriteLn(IntToStr(I.Picture.Bitmap.Width) + ' x ' + IntToStr(I.Picture.Bitmap.Height) + ' ' + Hex(I.Picture.Bitmap.Canvas.Pixels[2, 2]));  // expect: 30 x 15 0000FF
  I.Free;

  // A form's canvas measures and draws without a screen.
  F := TForm.CreateNew(nil);
  F.Canvas.MoveTo(1, 1);
  F.Canvas.LineTo(5, 5);
  if F.Canvas.TextWidth('abc') > 0 then WriteLn('form text measured');  // expect: form text measured
  F.Free;

  // A stream carries a picture as a file would (PNG for one read from a PNG file, BMP for a new one).
  M := TMemoryStream.Create;
  C.SaveToStream(M);
  M.Position := 0;
  B.LoadFromStream(M);
  WriteLn(IntToStr(B.Width) + ' x ' + IntToStr(B.Height) + ' ' + Hex(B.Canvas.Pixels[10, 0]));  // expect: 21 x 21 00FF00
  M.Free;
  C.Free;
  B.Free;
  // TGraphic.Create makes a plain picture, TBitmap.Create a bitmap.
  G := TGraphic.Create;
  WriteLn(IntToStr(Ord(G is TBitmap)) + IntToStr(Ord(TBitmap.Create is TBitmap)));  // expect: 01
  G.Free;
end.
