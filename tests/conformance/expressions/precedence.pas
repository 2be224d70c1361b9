// Operator precedence (relational < additive < multiplicative < factor), left associativity, and
// the integer operators on variables (run time) and constants (folded) alike.
var
  a, b, c: Integer;
  t, f: Boolean;

function B2S(x: Boolean): string;
begin
  if x then Result := 'T' else Result := 'F';
end;

begin
  a := 2; b := 3; c := 4;
  WriteLn(IntToStr(a + b * c) + ' ' + IntToStr(2 + 3 * 4)); // expect: 14 14
  WriteLn(IntToStr((a + b) * c) + ' ' + IntToStr((2 + 3) * 4)); // expect: 20 20
  WriteLn(IntToStr(a - b - c) + ' ' + IntToStr(2 - 3 - 4)); // expect: -5 -5
  WriteLn(IntToStr(100 div a div 5) + ' ' + IntToStr(100 div 2 div 5)); // expect: 10 10
  WriteLn(IntToStr(-7 div a) + ' ' + IntToStr(-7 mod a)); // expect: -3 -1
  WriteLn(IntToStr(7 / a) + ' ' + IntToStr(7 / 2)); // expect: 3 3
  WriteLn(IntToStr(-a * b) + ' ' + IntToStr(-(a + b))); // expect: -6 -5
  WriteLn(IntToStr(a shl c) + ' ' + IntToStr(256 shr c)); // expect: 32 16
  WriteLn(IntToStr(b and 6) + ' ' + IntToStr(b or c) + ' ' + IntToStr(b xor 1)); // expect: 2 7 2
  WriteLn(IntToStr(a + b and c)); // expect: 2
  WriteLn(IntToStr(not a)); // expect: -3
  t := true; f := false;
  WriteLn(B2S(a + b = 5) + B2S(a < b) + B2S(a >= c) + B2S(b <> 3)); // expect: TTFF
  WriteLn(B2S(t and not f) + B2S(f or t and f) + B2S(t xor t) + B2S(not (a = 2))); // expect: TFFF
  WriteLn(B2S((a < b) and (b < c)) + B2S((a > b) or (c > b))); // expect: TT
end.
