begin end.
// The smallest script: the header, the predefined type prefix (the pointer type first, the
// notification variant written as U32, then back from Variant to Byte, links numbered at their
// own turn), one procedure "!MAIN" whose code is the single return instruction, no variables.
// disasm *
// version 23
// main 0
// type 0 Pointer
// type 1 U32
// type 2 Variant
// type 3 PChar
// type 4 Currency
// type 5 Extended
// type 6 Double
// type 7 Single
// type 8 S64
// type 9 AnsiString
// type 10 U32
// type 11 S32
// type 12 S16
// type 13 U16
// type 14 S8
// type 15 ProcPtr "\x00"
// type 16 AnsiString
// type 17 AnsiString
// type 18 AnsiString
// type 19 AnsiString
// type 20 UnicodeString
// type 21 WideString
// type 22 WideChar
// type 23 Char
// type 24 U8
// type 25 U16
// type 26 U32
// type 27 U8 export "BOOLEAN"
// type 28 U8
// proc 0 internal export "!MAIN" "-1"
//      0  Return
// end disasm
