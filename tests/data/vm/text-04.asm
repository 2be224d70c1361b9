version 21
type UnicodeString
  attribute "DOC" 0:u"a" 0:u"b" 0:u"c"
