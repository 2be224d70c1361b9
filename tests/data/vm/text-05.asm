version 21
type AnsiString
  attribute "DOC" 0:"a"
proc internal
  bytes 0a 00 04 ff ff
