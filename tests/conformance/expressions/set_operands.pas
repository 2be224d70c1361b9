// Set constructors as operands take the set type of the other operand, with constant ranges and
// elements computed when the script runs.
type
  TColour = (cRed, cGreen, cBlue, cWhite);
  TColours = set of TColour;
  TChars = set of Char;
var
  s: TChars;
  cs: TColours;
  x: Char;
  c: TColour;
  i: Integer;
  bytes: set of Byte;

function Show(const t: TChars): string;
var
  k: Integer;
begin
  Result := '';
  for k := Ord('a') to Ord('z') do
    if Chr(k) in t then Result := Result + Chr(k);
end;

begin
  s := ['a', 'c'];
  s := s + ['z'];
  WriteLn(Show(s)); // expect: acz
  x := 'c';
  s := s - [x];
  WriteLn(Show(s)); // expect: az
  s := ['a'..'f'] ;
  s := s * ['b'..'d', 'x'];
  WriteLn(Show(s)); // expect: bcd
  if s = [] then WriteLn('empty') else WriteLn('not empty'); // expect: not empty
  if s <> [] then WriteLn('has items'); // expect: has items
  if ['b'] <= s then WriteLn('subset'); // expect: subset
  if not (['a'] <= s) then WriteLn('a missing'); // expect: a missing
  if s >= ['c', x] then WriteLn('superset'); // expect: superset
  s := [];
  if s = [] then WriteLn('now empty'); // expect: now empty
  x := 'q';
  s := [x, 'r', Chr(Ord(x) + 2)];
  WriteLn(Show(s)); // expect: qrs
  s := s + [x, 'a'];
  WriteLn(Show(s)); // expect: aqrs
  if x in [x, 'b'] then WriteLn('in computed'); // expect: in computed

  c := cBlue;
  cs := [cRed] + [c];
  cs := cs - [cRed];
  if cs = [cBlue] then WriteLn('blue only'); // expect: blue only
  i := 200;
  bytes := [1, i, 7];
  if (200 in bytes) and not (8 in bytes) then WriteLn('bytes'); // expect: bytes
end.
