uses SysUtils, NoSuchUnit; // expect error: 1:16: Unknown identifier 'NoSuchUnit'
begin
end.
