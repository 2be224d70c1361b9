// TBits grows as bits are set and refuses indexes outside it; TParser splits text into tokens.
var
  B: TBits;
  S: TStringStream;
  P: TParser;
  M: TMemoryStream;
  L: TStringList;
  Line: String;

begin
  B := TBits.Create;
  B.Bits[3] := True;
  B.Bits[0] := True;
  WriteLn(IntToStr(B.Size) + ' ' + IntToStr(B.OpenBit));  // expect: 4 1
  B.Bits[1] := True;
  B.Bits[2] := True;
  WriteLn(IntToStr(B.OpenBit));  // expect: 4
  if B.Bits[3] and B.Bits[2] then WriteLn('read back');  // expect: read back
  try
    B.Bits[-1] := True;
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Bits index out of range
  end;
  try
    if B.Bits[4] then WriteLn('past the end');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Bits index out of range
  end;
  try
    B.Size := 2000000000;  // never an allocation of gigabytes
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Bits index out of range
  end;
  B.Size := 2;
  WriteLn(IntToStr(B.Size) + ' ' + IntToStr(B.OpenBit));  // expect: 2 2
  B.Free;

  S := TStringStream.Create('object Form1: TForm' + #10 + '  Caption = ''It''''s'' + #33' + #10 + '  Left = $1F  Top = -12 Scale = 1.5e2 end');
  P := TParser.Create(S);
  while P.Token <> toEOF do
  begin
    case P.Token of
      toSymbol: Line := Line + 'sym:' + P.TokenString + ' ';
      toString: Line := Line + 'str:' + P.TokenString + ' ';
      ToInteger: Line := Line + 'int:' + IntToStr(P.TokenInt) + ' ';
      toFloat: Line := Line + 'float:' + FloatToStr(P.TokenFloat) + ' ';
    else
      Line := Line + 'char:' + P.Token + ' ';
    end;
    P.NextToken;
  end;
  WriteLn(Line);  // expect: sym:object sym:Form1 char:: sym:TForm sym:Caption char:= str:It's char:+ str:! sym:Left char:= int:31 sym:Top char:= int:-12 sym:Scale char:= float:150 sym:end 
  WriteLn(IntToStr(P.SourceLine));  // expect: 3
  // At the end it stays at the end.
  if (P.NextToken = toEOF) and (P.NextToken = toEOF) then WriteLn('end of text');  // expect: end of text
  P.Free;
  S.Free;

  // Dotted names in one piece; hex digits into bytes.
  S := TStringStream.Create('Form1.Button1.Caption 48656C6C6F rest');
  P := TParser.Create(S);
  WriteLn(P.TokenComponentIdent);  // expect: Form1.Button1.Caption
  M := TMemoryStream.Create;
  P.HexToBinary(M);
  M.Position := 0;
  L := TStringList.Create;
  L.LoadFromStream(M);
  WriteLn(L[0] + ' then ' + P.TokenString);  // expect: Hello then rest
  L.Free;
  M.Free;
  P.Free;
  S.Free;

  S := TStringStream.Create('Name ''unterminated');
  P := TParser.Create(S);
  P.CheckTokenSymbol('name');
  try
    P.NextToken;
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Invalid string constant on line 1
  end;
  try
    P.CheckToken(toString);
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: String expected on line 1
  end;
  P.Free;
  S.Free;
end.
