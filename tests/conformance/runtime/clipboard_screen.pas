// Without a display the clipboard is the runtime's own and the screen has a documented size.
var
  W, H: Integer;
begin
  WriteLn('[' + sysClipboardGetText + ']');      // expect: []
  sysClipboardSetText('copied text');
  WriteLn(sysClipboardGetText);                  // expect: copied text
  sysScreenSize(W, H);
  WriteLn(IntToStr(W) + 'x' + IntToStr(H));      // expect: 1024x768
end.
