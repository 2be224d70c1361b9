// The everyday units of Delphi programs are accepted; their content is predefined.
uses SysUtils, Classes, Math, StrUtils, DateUtils, Windows, Forms, Dialogs, Controls,
  StdCtrls, ExtCtrls, Graphics, Variants;
begin
  WriteLn('ok'); // expect: ok
end.
