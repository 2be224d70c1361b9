program Matrix;
{ Multiplies square matrices held as arrays of arrays of Integer. }
type
  TRow = array of Integer;
  TMatrix = array of TRow;

function NewMatrix(n, seed: Integer): TMatrix;
var
  i, j: Integer;
begin
  SetLength(Result, n);
  for i := 0 to n - 1 do
  begin
    SetLength(Result[i], n);
    for j := 0 to n - 1 do
      Result[i][j] := (i * j + seed) mod 10;
  end;
end;

function Multiply(const a, b: TMatrix; n: Integer): TMatrix;
var
  i, j, k, s: Integer;
begin
  SetLength(Result, n);
  for i := 0 to n - 1 do
  begin
    SetLength(Result[i], n);
    for j := 0 to n - 1 do
    begin
      s := 0;
      for k := 0 to n - 1 do
        s := s + a[i][k] * b[k][j];
      Result[i][j] := s;
    end;
  end;
end;

var
  a, b, c: TMatrix;
  i, j, n, trace, sum: Integer;
begin
  n := 200;
  a := NewMatrix(n, 1);
  b := NewMatrix(n, 2);
  c := Multiply(a, b, n);
  trace := 0;
  sum := 0;
  for i := 0 to n - 1 do
  begin
    trace := trace + c[i][i];
    for j := 0 to n - 1 do
      sum := (sum + c[i][j]) mod 1000003;
  end;
  WriteLn(IntToStr(trace) + ' ' + IntToStr(sum));
end.
