// Exit(value) leaves a function with that result; assigning to the function's own name sets its
// result; both work inside try/finally.
function Sign(n: Integer): Integer;
begin
  if n < 0 then Exit(-1);
  if n = 0 then Exit(0);
  Sign := 1;
end;

function Describe(n: Integer): string;
begin
  Describe := 'many';
  try
    if n = 1 then Exit('one');
  finally
    WriteLn('finally ' + IntToStr(n));
  end;
end;

function Fact(n: Integer): Integer;
begin
  if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1);  // read with arguments, the name is a call
end;

begin
  WriteLn(IntToStr(Sign(-5)) + ' ' + IntToStr(Sign(0)) + ' ' + IntToStr(Sign(9))); // expect: -1 0 1
  WriteLn(Describe(1)); // expect: finally 1
  // expect: one
  WriteLn(Describe(2)); // expect: finally 2
  // expect: many
  WriteLn(IntToStr(Fact(5))); // expect: 120
end.
