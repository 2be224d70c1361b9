// with a, b do: b may be a member of a (its binding is in effect when b is read).
type
  TInner = record
    Value: Integer;
    Name: string;
  end;
  TOuter = record
    Inner: TInner;
    Count: Integer;
  end;
var
  o: TOuter;
begin
  with o, Inner do
  begin
    Value := 7;
    Name := 'in';
    Count := 2;
  end;
  WriteLn(IntToStr(o.Inner.Value) + ' ' + o.Inner.Name + ' ' + IntToStr(o.Count)); // expect: 7 in 2
end.
