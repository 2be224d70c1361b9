// What the image slots refuse is a script error naming the slot, the size or the file, never a
// crash: slot numbers outside 0..255, flipping an empty slot, sizes that cannot be, unknown
// extensions, files that cannot be read or written.
procedure Try1(const What: string);
begin
  WriteLn(What + ': ' + ExceptionToString(ExceptionType, ExceptionParam));
end;

var
  w, h: Integer;
begin
  try imgCreate(256); except Try1('slot 256'); end;  // expect: slot 256: Exception: Image slot 256 is out of range (0 to 255)
  try imgGetSize(-1, w, h); except Try1('slot -1'); end;  // expect: slot -1: Exception: Image slot -1 is out of range (0 to 255)
  try imgFlip24(7, True, True); except Try1('flip'); end;  // expect: flip: Exception: imgFlip24: image slot 7 is empty
  imgCreate(1);
  try imgCreateBlank(1, 0, 5); except Try1('zero'); end;  // expect: zero: Exception: Invalid picture size 0 x 5 (each side 1 to 16384)
  try imgCreateBlank(1, -3, 5); except Try1('negative'); end;  // expect: negative: Exception: Invalid picture size -3 x 5 (each side 1 to 16384)
  imgCreateBlank(1, 4, 4);
  try imgResize(1, 100000, 100000); except Try1('huge'); end;  // expect: huge: Exception: Invalid picture size 100000 x 100000 (each side 1 to 16384)
  imgGetSize(1, w, h);
  WriteLn(IntToStr(w) + ' x ' + IntToStr(h));  // expect: 4 x 4
  try imgLoadFromFile(1, 'x.abc'); except Try1('unknown'); end;  // expect: unknown: Exception: Unknown picture extension (.abc): x.abc
  try imgSaveToFile(1, 'x.gif'); except Try1('gif'); end;  // expect: gif: Exception: Pictures cannot be written as .gif: x.gif
  try imgLoadFromFile(1, 'missing.png'); except Try1('missing'); end;  // expect: missing: Exception: Cannot read the picture missing.png: File not found
  try imgSaveToFile(1, 'no/such/folder/x.png'); except Try1('no folder'); end;  // expect: no folder: Exception: Cannot write the picture no/such/folder/x.png: No such file or directory
  fileLog('broken.png', 'not a picture');
  try imgLoadFromFile(1, 'broken.png'); except Try1('broken'); end;  // expect: broken: Exception: Cannot read the picture broken.png: Unable to read image data
  imgGetSize(1, w, h);
  WriteLn(IntToStr(w) + ' x ' + IntToStr(h));  // expect: 4 x 4
end.
