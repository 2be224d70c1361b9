version 23
type 0 U8
type 1 S8
type 2 U16
type 3 S16
type 4 U32
type 5 S32
type 6 Single
type 7 Double
type 8 Extended
type 9 AnsiString export "STRING"
type 10 Record 0 9 5
type 11 Array 10
type 12 Pointer
type 13 PChar
type 14 Variant
type 15 S64
type 16 Char
type 17 WideString
type 18 WideChar
type 19 ProcPtr "\x01\x00\x01"
type 20 StaticArray 9 4 1
type 21 Set 256
type 22 Currency
type 23 Class "TOBJECT"
type 24 Interface 00112233445566778899aabbccddeeff
type 25 UnicodeString
type 26 Array 14
type 27 StaticArray 11 2 0
type 28 Record 27 26 12 14 17
  attribute "DOC" 0:1 1:-1 2:2 3:-2 4:4 5:-4 6:1.5 7:2.5 8:3.5 9:"s" 13:"p" 15:-9 16:65 17:u"w" 18:66 19:3 21:[00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ff] 22:5 25:u"u"
var 0 28 export "BIG"
var 1 11
var 2 26
var 3 20
var 4 12
var 5 19
proc 0 internal export "F" "5 @9 !5"
  Push G0
  PushVar G1
  Pop
  Pop
  Return
