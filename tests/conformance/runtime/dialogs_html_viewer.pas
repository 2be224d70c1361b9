// The HTML viewer follows links by their parsed scheme: web and mail addresses and local files
// that are no pages go to the desktop (recorded in this run), local pages are shown in the viewer,
// and other schemes do nothing. "foo.html?http:" is a local page with a query, not a web link.
var
  L: TStringList;

procedure Page(const Name, Body: String);
begin
  L.Clear;
  L.Add('<html><body>' + Body + '</body></html>');
  L.SaveToFile(Name);
end;

procedure Opened(const Text: String);
begin
  if Pos(Text, strFileToString('transcript.jsonl')) > 0 then WriteLn('opened: ' + Text)
  else WriteLn('not opened: ' + Text);
end;

begin
  listCreate(L);
  Page('page.html', '<a href="https://example.org/x?a=1&amp;b=2">web</a> <a href=''mailto:someone@example.org''>mail</a>' +
       '<a href="javascript:alert(1)">script</a> <a href="notes.txt">notes</a> <A HREF=foo.html?http:>foo</A>' +
       '<img src="pic.png">');
  Page('foo.html', '<a href="sub/second.html#top">second</a>');
  dirCreate('sub');
  Page('sub/second.html', '<a href="../third.txt">third</a>');
  L.Clear;
  L.SaveToFile('notes.txt');
  L.SaveToFile('third.txt');

  dlgViewHTMLFile('page.html', 'Help');
  // (A "//" inside a line would start a comment: the address is checked without its scheme.)
  Opened('example.org/x?a=1&b=2"]');  // expect: opened: example.org/x?a=1&b=2"]
  Opened('"run":["xdg-open","mailto:someone@example.org"]');  // expect: opened: "run":["xdg-open","mailto:someone@example.org"]
  Opened('/notes.txt"]');  // expect: opened: /notes.txt"]
  Opened('/third.txt"]');  // expect: opened: /third.txt"]
  Opened('javascript');  // expect: not opened: javascript
  Opened('foo.html');  // expect: not opened: foo.html

  // A file that does not exist shows an empty viewer; a link it does not hold is refused.
  dlgViewHTMLFile('missing.html', 'Nothing');
  L.Free;
end.
// answer: set htmViewer https://example.org/x?a=1&b=2
// answer: set htmViewer mailto:someone@example.org
// answer: set htmViewer javascript:alert(1)
// answer: set htmViewer notes.txt
// answer: set htmViewer foo.html?http:
// answer: set htmViewer sub/second.html#top
// answer: set htmViewer ../third.txt
// answer: press CloseButton
// answer: press CloseButton
