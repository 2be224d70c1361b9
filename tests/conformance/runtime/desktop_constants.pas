// The desktop constants at their edges: modal results, cursors (no cursor has the value -5),
// system colours as $80000000 plus the colour index, clNone and clDefault.
begin
  WriteLn(IntToStr(mrNone) + ' ' + IntToStr(mrOk) + ' ' + IntToStr(mrCancel) + ' ' + IntToStr(mrYesToAll));  // expect: 0 1 2 10
  WriteLn(IntToStr(crDefault) + ' ' + IntToStr(crNone) + ' ' + IntToStr(crArrow) + ' ' + IntToStr(crCross) + ' ' +
          IntToStr(crIBeam) + ' ' + IntToStr(crSizeNESW) + ' ' + IntToStr(crHandPoint));  // expect: 0 -1 -2 -3 -4 -6 -21
  WriteLn(IntToHex(clScrollBar, 8) + ' ' + IntToHex(clInactiveCaption, 8) + ' ' + IntToHex(clInactiveBorder, 8) + ' ' +
          IntToHex(clInfoBk, 8));  // expect: 80000000 80000003 8000000B 80000018
  WriteLn(IntToHex(clNone, 8) + ' ' + IntToHex(clDefault, 8) + ' ' + IntToHex(clRed, 6) + ' ' + IntToHex(clBlue, 6));  // expect: 1FFFFFFF 20000000 0000FF FF0000
  if clLtGray = clSilver then WriteLn('grey');  // expect: grey
  // Enumerations and sets of the plug-ins.
  WriteLn(IntToStr(Ord(alClient)) + ' ' + IntToStr(Ord(poScreenCenter)) + ' ' + IntToStr(Ord(caFree)) + ' ' +
          IntToStr(Ord(bkAll)) + ' ' + IntToStr(Ord(ssQuad)));  // expect: 5 4 2 10 15
end.
