version 23
main 1
type 0 Pointer
type 1 S32 export "INTEGER"
type 2 AnsiString
type 3 Record 1 2
  attribute "DOC" 2:"a pair" 1:-1
type 4 U8
type 5 Set 12
type 6 Double
type 7 UnicodeString
proc 0 external "WRITELN" "\x00\x00"
proc 1 internal export "!MAIN" "-1"
  attribute "ENTRY"
  PushType 4
  Assign G0, 1:3
  @l:
  Calc Sub G0, 1:1
  Compare GT L0, G0, 1:0
  CondGoto @l, L0
  Assign G1[1], 2:"done\x0a"
  Assign G2, 5:[05 08]
  Assign G3, 6:-0.25
  Assign G4, 7:u"\u00e9t\u00e9"
  PushTry -, @h, -, @d
  PushVar G1[L0]
  Call 0
  Pop
  PopTry 0
  @h:
  PopTry 2
  @d:
  Pop
  Return
var 0 1 export "COUNT"
var 1 3
var 2 5
var 3 6
var 4 7
