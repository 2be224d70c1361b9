// The registry store: keys, typed values, roots, and the errors of reading the wrong type.
const
  Key = 'Software\OstrelTest\App';
begin
  WriteLn(IntToStr(Ord(regWriteString(HKEY_CURRENT_USER, Key, 'Name', 'first'))));  // expect: 1
  WriteLn(IntToStr(Ord(regWriteInteger(HKEY_CURRENT_USER, Key, 'Count', -42))));  // expect: 1
  // Key and value names compare without regard to case; roots outside 0..4 are the current user.
  WriteLn(regReadString(7, 'software\ostreltest\APP', 'NAME'));  // expect: first
  WriteLn(IntToStr(regReadInteger(-1, Key, 'count')));  // expect: -42
  // Each root is a tree of its own.
  WriteLn('[' + regReadString(HKEY_LOCAL_MACHINE, Key, 'Name') + ']');  // expect: []
  regWriteString(HKEY_CURRENT_USER, Key, 'Name', 'second');
  WriteLn(regReadString(HKEY_CURRENT_USER, Key, 'Name'));  // expect: second

  // Reading the wrong type, or a missing integer, raises the data-type error.
  try
    regReadInteger(HKEY_CURRENT_USER, Key, 'Name');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Invalid registry data type: "Name"
  end;
  try
    regReadString(HKEY_CURRENT_USER, Key, 'Count');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Invalid registry data type: "Count"
  end;
  try
    regReadInteger(HKEY_CURRENT_USER, 'Software\OstrelTest\Fresh', 'Missing');
  except
    WriteLn(ExceptionToString(ExceptionType, ExceptionParam));  // expect: Exception: Invalid registry data type: "Missing"
  end;
  // ... and the read created the missing key, which stays although it is empty.
  WriteLn(IntToStr(Ord(regDeleteKey(HKEY_CURRENT_USER, 'Software\OstrelTest\Fresh'))));  // expect: 1
  WriteLn(IntToStr(Ord(regDeleteKey(HKEY_CURRENT_USER, 'Software\OstrelTest\Fresh'))));  // expect: 0

  // A value deleted leaves the key and its other values.
  WriteLn(IntToStr(Ord(regDeleteValue(HKEY_CURRENT_USER, Key, 'NAME'))));  // expect: 1
  WriteLn(IntToStr(Ord(regDeleteValue(HKEY_CURRENT_USER, Key, 'Name'))));  // expect: 0
  WriteLn('[' + regReadString(HKEY_CURRENT_USER, Key, 'Name') + '] ' + IntToStr(regReadInteger(HKEY_CURRENT_USER, Key, 'Count')));  // expect: [] -42

  // A key with a sub-key cannot be deleted, and nothing of it is.
  WriteLn(IntToStr(Ord(regCreateKey(HKEY_USERS, 'Parent\Child'))));  // expect: 1
  regWriteString(HKEY_USERS, 'Parent', 'Kept', 'yes');
  WriteLn(IntToStr(Ord(regDeleteKey(HKEY_USERS, 'Parent'))));  // expect: 0
  WriteLn(regReadString(HKEY_USERS, 'Parent', 'Kept'));  // expect: yes
  WriteLn(IntToStr(Ord(regDeleteKey(HKEY_USERS, 'Parent\Child'))) + IntToStr(Ord(regDeleteKey(HKEY_USERS, 'Parent'))));  // expect: 11
  // The root itself is never deleted.
  WriteLn(IntToStr(Ord(regDeleteKey(HKEY_USERS, ''))));  // expect: 0

  // A shell folder stored in the registry wins over the desktop's own folders.
  regWriteString(HKEY_CURRENT_USER, 'software\microsoft\windows\currentversion\explorer\Shell Folders', 'Desktop', '/srv/desk');
  WriteLn(strReturnSystemDir('desktop'));  // expect: /srv/desk/
  WriteLn('[' + strReturnSystemDir('No Such Folder') + ']');  // expect: []

  // The wallpaper's values go where the desktop settings keep them.
  sysWallpaper('/srv/pic.png', wp_Tile);
  WriteLn(regReadString(HKEY_CURRENT_USER, 'Control Panel\Desktop', 'TileWallpaper') + ' ' +
    regReadString(HKEY_CURRENT_USER, 'Control Panel\Desktop', 'WallpaperStyle') + ' ' +
    regReadString(HKEY_CURRENT_USER, 'Control Panel\Desktop', 'Wallpaper'));  // expect: 1 1 /srv/pic.png
  sysWallpaper('/srv/pic.png', wp_Fill);
  WriteLn(regReadString(HKEY_CURRENT_USER, 'Control Panel\Desktop', 'TileWallpaper') + ' ' +
    regReadString(HKEY_CURRENT_USER, 'Control Panel\Desktop', 'WallpaperStyle'));  // expect: 0 10
end.
