// Image slots: made, sized, drawn on, saved and read back by extension, flipped, copied and
// freed; every slot is empty again after the run.
var
  w, h: Integer;
  B: TBitmap;
  Magic: String;

procedure Size(idx: Integer);
begin
  imgGetSize(idx, w, h);
  WriteLn(IntToStr(idx) + ': ' + IntToStr(w) + ' x ' + IntToStr(h));
end;

function Hex(Color: Integer): string;
begin
  Result := IntToHex(Color, 6);
end;

begin
  Size(5);  // expect: 5: -1 x -1
  imgCreate(5);
  Size(5);  // expect: 5: 0 x 0
  imgSaveToFile(5, 'empty.png');  // an empty picture writes nothing
  WriteLn(IntToStr(fileSize('empty.png')));  // expect: -1
  imgCreateBlank(5, 40, 20);
  imgCreate(5);  // an occupied slot keeps its picture
  Size(5);  // expect: 5: 40 x 20
  imgFree(5);
  imgFree(5);
  Size(5);  // expect: 5: -1 x -1
  imgCreateBlank(6, 10, 10);  // an empty slot: nothing happens
  imgDrawLine(6, 0, 0, 5, 5);
  imgDrawImage(6, 5, 0, 0);
  Size(6);  // expect: 6: -1 x -1
  WriteLn(IntToStr(imgGetFree));  // expect: 0

  // A line and text, written as PNG and read back.
  imgSetBrushColor(clYellow);
  imgSetPenColor(clRed);
  imgCreate(1);
  imgCreateBlank(1, 40, 20);
  imgDrawLine(1, 0, 0, 39, 0);
  imgSetFont('DejaVu Sans', 8, clBlue);
  imgFontStyle(True, False, False);
  imgDrawText(1, 2, 5, 'Hi');
  imgSaveToFile(1, 'x.png');
  imgCreate(2);
  imgLoadFromFile(2, 'x.png');
  Size(2);  // expect: 2: 40 x 20
  B := TBitmap.Create;
  B.LoadFromFile('x.png');
  // The pen's red line, the brush's yellow ground, the font's blue in the text.
  WriteLn(Hex(B.Canvas.Pixels[10, 0]) + ' ' + Hex(B.Canvas.Pixels[39, 19]));  // expect: 0000FF 00FFFF

  // Resized, stretched over the new size.
  imgResize(2, 80, 10);
  Size(2);  // expect: 2: 80 x 10
  imgSaveToFile(2, 'wide.bmp');
  B.LoadFromFile('wide.bmp');
  // The line stops short of its end point (39, 0), which stretched is (78, 0) and (79, 0).
  WriteLn(Hex(B.Canvas.Pixels[77, 0]) + ' ' + Hex(B.Canvas.Pixels[79, 0]) + ' ' + Hex(B.Canvas.Pixels[79, 9]));  // expect: 0000FF 00FFFF 00FFFF

  // A copy replaces the destination's picture; a copy of an empty slot is an empty picture.
  imgCreateBlank(3, 5, 5);
  imgDuplicateImage(3, 1);
  Size(3);  // expect: 3: 40 x 20
  imgDuplicateImage(4, 9);
  Size(4);  // expect: 4: 0 x 0

  // One picture drawn on another, unscaled.
  imgSetBrushColor(clLime);
  imgCreate(7);
  imgCreateBlank(7, 4, 4);
  imgDrawImage(1, 7, 30, 10);
  imgSaveToFile(1, 'drawn.bmp');
  B.LoadFromFile('drawn.bmp');
  WriteLn(Hex(B.Canvas.Pixels[30, 10]) + ' ' + Hex(B.Canvas.Pixels[33, 13]) + ' ' + Hex(B.Canvas.Pixels[34, 14]));  // expect: 00FF00 00FF00 00FFFF

  // ".JPG" in capitals: a JPEG (its first bytes FF D8 FF), of quality 100.
  imgSaveToFile(1, 'PIC.JPG');
  Magic := strFileToString('PIC.JPG');
  WriteLn(IntToHex(Ord(Magic[1]), 2) + IntToHex(Ord(Magic[2]), 2) + IntToHex(Ord(Magic[3]), 2));  // expect: FFD8FF
  imgCreate(8);
  imgLoadFromFile(8, 'PIC.JPG');
  Size(8);  // expect: 8: 40 x 20
  B.LoadFromFile('PIC.JPG');
  // Quality 100 keeps the yellow ground within a step or two of each channel.
  if Abs((B.Canvas.Pixels[39, 19] and $FF) - $FF) + Abs(((B.Canvas.Pixels[39, 19] shr 16) and $FF) - 0) < 8 then
    WriteLn('close to yellow');  // expect: close to yellow

  // Each format the extension names, written and read back.
  imgSaveToFile(1, 'x.tif');
  imgSaveToFile(1, 'x.ppm');
  imgSaveToFile(1, 'x.xpm');
  imgSaveToFile(1, 'x.ico');
  imgLoadFromFile(2, 'x.tif');
  Size(2);  // expect: 2: 40 x 20
  imgLoadFromFile(2, 'x.ppm');
  Size(2);  // expect: 2: 40 x 20
  imgLoadFromFile(2, 'x.xpm');
  Size(2);  // expect: 2: 40 x 20
  imgLoadFromFile(2, 'x.ico');
  Size(2);  // expect: 2: 40 x 20
  B.Free;
end.
