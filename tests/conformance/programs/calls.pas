// Calls: value, var, const and open-array parameters, function results used in expressions and
// assigned to other types, recursion, and argument evaluation from the last to the first.
var
  trace: string;
  x, y: Integer;
  big: Int64;
  arr: array of Integer;

function Fib(n: Integer): Integer;
begin
  if n < 2 then
    Result := n
  else
    Result := Fib(n - 1) + Fib(n - 2);
end;

procedure Swap(var a, b: Integer);
var
  t: Integer;
begin
  t := a;
  a := b;
  b := t;
end;

function Show(const s: string; n: Integer): string;
begin
  Result := s + '=' + IntToStr(n);
end;

function Note(n: Integer): Integer;
begin
  trace := trace + IntToStr(n);
  Result := n;
end;

function Sum(const values: array of Integer): Integer;
var
  i: Integer;
begin
  Result := 0;
  for i := 0 to GetArrayLength(values) - 1 do
    Result := Result + values[i];
end;

// A var open-array parameter reaches the caller's elements (the array block is shared).
procedure Mark(var values: array of Integer);
begin
  values[GetArrayLength(values) - 1] := 99;
end;

function ParamsAndLocals(p1, p2: Integer): Integer;
var
  l1, l2: Integer;
begin
  l1 := p1 * 10;
  l2 := p2;
  Result := l1 + l2;
end;

begin
  WriteLn(IntToStr(Fib(15))); // expect: 610
  x := 1; y := 2;
  Swap(x, y);
  WriteLn(IntToStr(x) + IntToStr(y)); // expect: 21
  WriteLn(Show('n', 5)); // expect: n=5
  trace := '';
  x := Note(1) + Note(2);
  WriteLn(trace); // expect: 12
  trace := '';
  WriteLn(Show(IntToStr(Note(1)), Note(2))); // expect: 1=2
  WriteLn(trace); // expect: 21
  big := ParamsAndLocals(4, 2);
  WriteLn(IntToStr(big)); // expect: 42
  WriteLn(IntToStr(Sum([1, 2, 3, 4]))); // expect: 10
  SetArrayLength(arr, 2);
  arr[0] := 5; arr[1] := 6;
  WriteLn(IntToStr(Sum(arr))); // expect: 11
  Mark(arr);
  WriteLn(IntToStr(arr[0]) + ' ' + IntToStr(arr[1])); // expect: 5 99
  WriteLn(IntToStr(HostTwice(21))); // expect: 42
  trace := 'host';
  HostAppend(trace, '+appended');
  WriteLn(trace); // expect: host+appended
end.
// The Part's references: the result is parameter 0, the parameters follow, locals count from 1.
// disasm PARAMSANDLOCALS
//      0  PushType 11
//      5  PushType 11
//     10  Assign L0, P1
//     21  Calc Mul L0, 11:10
//     37  Assign L1, P2
//     48  Assign P0, L0
//     59  Calc Add P0, L1
//     71  Return
// end disasm
