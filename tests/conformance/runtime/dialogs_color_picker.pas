// The colour picker: swatches, track bars and saved settings, kept in the INI file the script
// names. Cancel gives back the colour passed in, yet keeps the custom swatches set.
procedure Shown(const Text: String);
begin
  if Pos(Text, strFileToString('transcript.jsonl')) > 0 then WriteLn('shown: ' + Text)
  else WriteLn('not shown: ' + Text);
end;

begin
  WriteLn(IntToStr(dlgPickColor($123456, 'Pick', 'colors.ini')));  // expect: 1193046
  Shown('"txtColor":"$00123456","txtHTML":"#563412"');  // expect: shown: "txtColor":"$00123456","txtHTML":"#563412"
  Shown('"txtColor":"clRed","txtHTML":"#FF0000"');  // expect: shown: "txtColor":"clRed","txtHTML":"#FF0000"
  Shown('A color name must not be empty');  // expect: shown: A color name must not be empty
  WriteLn(iniReadString('colors.ini', 'PickerColorsCustom', '01', ''));  // expect: clRed
  WriteLn(iniReadString('colors.ini', 'PickerColorsCustom', '06', ''));  // expect: $000080FF
  WriteLn(iniReadString('colors.ini', 'PickerColorsList', 'Count', ''));  // expect: 2
  WriteLn(iniReadString('colors.ini', 'PickerColorsList', '1', ''));  // expect: a
  WriteLn(iniReadString('colors.ini', 'PickerColorsList', '2', ''));  // expect: b
  WriteLn(iniReadString('colors.ini', 'PickerColor_a', 'Color', ''));  // expect: $000080FF
  WriteLn(iniReadString('colors.ini', 'PickerColor_a', 'Green', ''));  // expect: 128
  WriteLn(iniReadString('colors.ini', 'PickerColor_[bad]', 'Color', 'none'));  // expect: none

  // A setting saved before loads with its colour; deleting it takes it off the list only, so the
  // next picker offers it again.
  WriteLn(IntToStr(dlgPickColor(0, 'Pick', 'colors.ini')));  // expect: 33023
  WriteLn(IntToStr(dlgPickColor(0, 'Pick', 'colors.ini')));  // expect: 255
  WriteLn(IntToStr(dlgPickColor(0, 'Pick', 'colors.ini')));  // expect: 255

  // Without a file nothing is kept; New makes the colour white; a click on the chart outside its
  // circle picks the form's grey.
  WriteLn(IntToStr(dlgPickColor(0, 'Pick', '')));  // expect: 16777215
  WriteLn(IntToStr(dlgPickColor(0, 'Pick', '')));  // expect: 10724259
end.
// First call: a common swatch (red), set as custom swatch 1 with the right button, saved as "b";
// green moved to 128 and saved as "a"; a name with brackets refused; Cancel.
// answer: press shpCommon2
// answer: press shpCust01 right
// answer: press btnSaveAs
// answer: set txtValue b
// answer: press OK
// answer: set tbGreen 128
// answer: press btnSaveAs
// answer: set txtValue a
// answer: press OK
// answer: press btnSaveAs
// answer: set txtValue [bad]
// answer: press OK
// answer: press OK
// answer: press CancelButton
// answer: set cboSavedColors a
// answer: press OKButton
// answer: set cboSavedColors b
// answer: press btnDelete
// answer: press OKButton
// answer: set cboSavedColors b
// answer: press OKButton
// answer: press shpCommon4
// answer: press btnNew
// answer: press OKButton
// answer: press imgHSV at 0 0
// answer: press OKButton
