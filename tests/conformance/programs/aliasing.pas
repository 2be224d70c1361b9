// Assignments whose right side calls a routine that reads (or writes) the destination: the call
// sees the destination's old value, as if the right side were computed first.
type
  TPair = record
    X, Y: Integer;
  end;
var
  g, a, b: Integer;
  s: string;
  p: TPair;

function TenTimesG: Integer;
begin
  Result := g * 10;
end;

function Suffix: string;
begin
  Result := '[' + s + ']';
end;

function PX: Integer;
begin
  Result := p.X;
end;

function BumpG: Integer;
begin
  g := g + 100;
  Result := 1;
end;

begin
  g := 5;
  g := 1 + TenTimesG;
  WriteLn(IntToStr(g)); // expect: 51
  g := 5;
  g := TenTimesG - g;
  WriteLn(IntToStr(g)); // expect: 45
  s := 'ab';
  s := 'x' + Suffix;
  WriteLn(s); // expect: x[ab]
  p.X := 7;
  p.X := 1 + PX * 2;
  WriteLn(IntToStr(p.X)); // expect: 15
  a := 3; b := 10;
  a := b - a;
  WriteLn(IntToStr(a)); // expect: 7
  g := 1;
  g := g + BumpG;
  WriteLn(IntToStr(g)); // expect: 2
end.
