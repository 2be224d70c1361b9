version 12
main 0
type U8
type S32
proc internal
  PushType 1
  Assign L0, 1:7
  Inc L0
  Dec L0
  Negate L0
  IntNot L0
  BoolNot L0
  SetFlag L0, 1
  FlagGoto @x
  Goto @x
  @x:
  PopGoto @y
  @y:
  Pop2Goto @z
  @z:
  CallVar G0
  SetPointer G0, L0
  SetPointerToCopy G0, L0
  Calc As L0, 1:0
  Compare Is L0, L0, 1:0
  CondNotGoto @x, L0
  Nop
  Return
var 0
