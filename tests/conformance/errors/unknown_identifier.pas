begin
  Frobnicate(1);
end.
// expect error: 2:3: Unknown identifier 'Frobnicate'
