version 20
type U8
type Array 0
type Array 1
type Array 2
type Record 3 0
type StaticArray 4 3 0
var 5
var 5 export "X"
proc external "" "dll:libc.so.6"
proc external "KNOWN"
proc external "" "class:TFORM|SHOW"
