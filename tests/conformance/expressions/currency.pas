// Currency values: constants (which have no encoding of their own in code) go through a
// temporary; arithmetic keeps four decimals.
var
  c, d: Currency;
  e: Extended;
begin
  c := 1.25;
  c := c + 2;
  c := c * 2;
  e := c;
  WriteLn(IntToStr(Round(e * 100))); // expect: 650
  d := 0.0001;
  d := d * 3;
  e := d;
  WriteLn(IntToStr(Round(e * 100000))); // expect: 30
  if c > 6 then WriteLn('greater'); // expect: greater
end.
