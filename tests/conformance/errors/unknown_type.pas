var
  x: TNoSuchType;
begin
end.
// expect error: 2:6: Unknown type 'TNoSuchType'
