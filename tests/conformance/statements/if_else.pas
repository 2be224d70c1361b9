// The if statement: a Boolean temporary takes the condition, the jump flag is set from it
// inverted, the temporary is released before the jump, then the branches.
var
  a: Boolean;
  b: Integer;
begin
  if a then b := 1 else b := 2;
end.
// disasm !MAIN
//      0  PushType 27
//      5  Assign L0, G0
//     16  SetFlag L0, 1
//     23  Pop
//     24  FlagGoto @49
//     29  Assign G1, 11:1
//     44  Goto @64
//   @49:
//     49  Assign G1, 11:2
//   @64:
//     64  Return
// end disasm
