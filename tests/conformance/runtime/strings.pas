// String functions of the runtime host.
var
  Proto, User, Pass, Host, Port, Path: String;

procedure ShowURL(const URL: String);
begin
  strParseURL(URL, Proto, User, Pass, Host, Port, Path);
  WriteLn(Proto + '|' + User + '|' + Pass + '|' + Host + '|' + Port + '|' + Path);
end;

begin
  WriteLn(strCommaThousand(-123456));  // expect: -123,456
  WriteLn(strCommaThousand(999));      // expect: 999
  WriteLn(strCommaThousand(1000000));  // expect: 1,000,000

  // (The expectations stand on lines of their own: a URL holds "//".)
  ShowURL('ftp://u:p@h:21/d/f');
  // expect: ftp|u|p|h|21|/d/f
  ShowURL('HTTP://example.org/p');
  // expect: HTTP|||example.org||/p
  ShowURL('//host/p');
  // expect: http|||host||/p

  // Folded for ASCII only, copied from the original text, inserted text not scanned again.
  WriteLn(strReplaceAll('Hello HELLO hello', 'hello', 'bye'));  // expect: bye bye bye
  WriteLn(strReplaceAll('aaa', 'a', 'aa'));                     // expect: aaaaaa
  WriteLn(strReplaceAll('Ärger ärger', 'ä', 'ae'));             // expect: Ärger aerger

  // Positions outside the text are clipped.
  WriteLn('[' + strSubString('abcdef', 2, 4) + ']');    // expect: [bcd]
  WriteLn('[' + strSubString('abcdef', -5, 100) + ']'); // expect: [abcdef]
  WriteLn('[' + strSubString('abcdef', 9, 12) + ']');   // expect: []

  // Unclosed tags end the text instead of looping.
  WriteLn(strStripHTML('<b>bold</b> a < b'));               // expect: bold a < b
  WriteLn(strStripHTML('x<style>p {}</style>y<SCRIPT>z'));   // expect: xy

  WriteLn(strTrim('  a b  ') + '|' + strStripChar('a-b-c', '-') + '|' + strReverse('abc'));  // expect: a b|abc|cba
  WriteLn(IntToStr(Random(0)) + IntToStr(Random(-5)));  // expect: 00
end.
