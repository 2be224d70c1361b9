// A custom swatch in the picker's file that is neither a colour name nor a number fails the call
// when the picker is shown.
begin
  iniWriteString('colors.ini', 'PickerColorsCustom', '05', 'bluish');
  dlgPickColor(0, 'Pick', 'colors.ini');
  WriteLn('not reached');
end.
// answer: press OKButton
// expect runtime error: Exception: "bluish" is an invalid integer
