// CTD documents: ".ctd" (compressed), ".stxt" (plain), and files of any other kind.
var
  L: TStringList;
  Leftovers: TStringList;
  Unique, Digest, Bytes: String;
  F: TFileStream;

procedure PutBytes(const Name, Bytes: String);
begin
  F := TFileStream.Create(Name, fmCreate); F.WriteBuffer(Bytes, Length(Bytes)); F.Free;
end;

procedure Show(const Title: String; List: TStringList);
begin
  WriteLn(Title + ': ' + List.CommaText);
  List.Clear;
end;

begin
  L := TStringList.Create;

  // A new document is made by the script: a compressed INI file named ".ctd".
  iniWriteString('doc.ini', 'Properties', 'Title', 'First');
  fileCompress('doc.ini', 'doc.ctd');
  L.Add('[H1]Intro[/H1]');
  L.Add('  indented = kept  ');
  CTDAddSection('doc.ctd', 'Intro', L);
  L.Clear;
  L.Add('old');
  CTDAddSection('doc.ctd', 'Body', L);
  L.Clear;
  L.Add('new');
  CTDAddSection('doc.ctd', 'BODY', L);  // listed once; the second content wins
  L.Clear;
  Bytes := strFileToString('doc.ctd');
  WriteLn(IntToStr(Ord(Bytes[1])) + ' ' + IntToStr(Ord(Bytes[2])));  // expect: 120 218
  L.Add('kept');
  CTDGetSectionList('doc.ctd', L);  // appends
  Show('sections', L);  // expect: sections: kept,Intro,Body
  CTDGetSection('doc.ctd', 'intro', L);
  Show('intro', L);  // expect: intro: [H1]Intro[/H1],"  indented = kept  "
  CTDGetSection('doc.ctd', 'Body', L);
  Show('body', L);  // expect: body: new
  CTDGetSection('doc.ctd', 'Nowhere', L);
  Show('nowhere', L);  // expect: nowhere: 
  WriteLn(CTDStripTags('[h1]Intro[/H1] text') + '|' + CTDStripTags('[[B]b][center]x[/Center] [url]'));  // expect: Intro text|[b]x [url]

  // A nil list is made by the call and belongs to the script.
  Leftovers := nil;
  CTDGetSectionList('doc.ctd', Leftovers);
  WriteLn(IntToStr(Leftovers.Count));  // expect: 2
  Leftovers.Free;

  CTDDeleteSection('doc.ctd', 'intro');
  CTDDeleteSection('doc.ctd', 'Missing');
  CTDGetSectionList('doc.ctd', L);
  Show('after delete', L);  // expect: after delete: Body
  CTDGetSection('doc.ctd', 'Intro', L);
  Show('deleted', L);  // expect: deleted: 

  // Properties and notes; "Properties_Notes" in any letter case names the notes.
  WriteLn(CTDReadProperty('doc.ctd', 'title'));  // expect: First
  CTDSetProperty('doc.ctd', 'Title', 'X');
  WriteLn(CTDReadProperty('doc.ctd', 'TITLE') + '[' + CTDReadProperty('doc.ctd', 'Author') + ']');  // expect: X[]
  CTDSetProperty('doc.ctd', 'properties_notes', 'one' + #13#10 + 'two' + #10 + 'three' + #13);
  WriteLn(strReplaceAll(CTDReadProperty('doc.ctd', 'Properties_Notes'), #13#10, '|'));  // expect: one|two|three|
  try
    CTDSetProperty('doc.ctd', 'Title', 'a' + #10 + 'b');
  except
    WriteLn('refused');  // expect: refused
  end;
  WriteLn(CTDReadProperty('doc.ctd', 'Title'));  // expect: X

  L.Add('chapter 1');
  L.Add('chapter 2');
  CTDSetBookmarks('doc.ctd', L);
  L.Clear;
  CTDGetBookmarks('doc.ctd', L);
  Show('bookmarks', L);  // expect: bookmarks: "chapter 1","chapter 2"
  Bytes := strFileToString('doc.ctd');
  WriteLn(IntToStr(Ord(Bytes[1])) + ' ' + IntToStr(Ord(Bytes[2])));  // expect: 120 218

  // ".stxt" is plain INI text and stays plain after a change.
  PutBytes('doc.STXT', '');
  L.Add('plain line');
  CTDAddSection('doc.STXT', 'Only', L);
  L.Clear;
  CTDSetProperty('doc.STXT', 'Author', 'Me');
  WriteLn(strReplaceAll(strFileToString('doc.STXT'), #13#10, '|'));  // expect: [Sections]|Count=1|1=Only||[Section_Only]|Count=1|1=plain line||[Properties]|Author=Me||
  CTDGetSection('doc.STXT', 'Only', L);
  Show('stxt', L);  // expect: stxt: "plain line"

  // Any other kind of file reads as empty and is never written; a missing document is not made.
  PutBytes('doc.txt', '[Sections]' + #13#10 + 'Count=1' + #13#10 + '1=Hidden' + #13#10);
  Digest := fileMD5('doc.txt');
  CTDGetSectionList('doc.txt', L);
  Show('txt', L);  // expect: txt: 
  L.Add('x');
  CTDAddSection('doc.txt', 'New', L);
  CTDSetProperty('doc.txt', 'Title', 'T');
  CTDAddSection('missing.ctd', 'New', L);
  CTDSetBookmarks('missing.stxt', L);
  L.Clear;
  if fileMD5('doc.txt') = Digest then WriteLn('other kind untouched');  // expect: other kind untouched
  if not fileExists('missing.ctd') and not fileExists('missing.stxt') then WriteLn('nothing made');  // expect: nothing made
  WriteLn('[' + CTDReadProperty('missing.ctd', 'Title') + ']');  // expect: []

  // A ".ctd" file that is not compressed is reported and left as it was.
  PutBytes('plain.ctd', '[Sections]' + #13#10 + 'Count=0' + #13#10);
  Digest := fileMD5('plain.ctd');
  try
    CTDGetSectionList('plain.ctd', L);
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: CTDGetSectionList: plain.ctd is not a complete compressed file (incorrect header check)
  end;
  try
    CTDAddSection('plain.ctd', 'New', L);
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: CTDAddSection: plain.ctd is not a complete compressed file (incorrect header check)
  end;
  if fileMD5('plain.ctd') = Digest then WriteLn('left alone');  // expect: left alone

  // The working copies ("<name><random>.~ctd" in the temporary folder) are gone on every path.
  Unique := ExtractFileName(GetCurrentDir);  // this run's own folder name
  fileCopy('doc.ctd', Unique + '.ctd', False);
  CTDGetSectionList(Unique + '.ctd', L);
  CTDSetProperty(Unique + '.ctd', 'Title', 'Y');
  PutBytes(Unique + '.ctd', 'not compressed');
  try CTDSetProperty(Unique + '.ctd', 'Title', 'Z'); except WriteLn('failed'); end;  // expect: failed
  L.Clear;
  fileList(strGetTempPath, Unique + '*', L, False);
  WriteLn('working copies left: ' + IntToStr(L.Count));  // expect: working copies left: 0
  L.Free;
end.
