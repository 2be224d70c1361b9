/*
 * Gives the script compiler the host functions and constants that a script actually names. Two
 * constant tables hold the vocabulary; small adapter rows sit between the script's calling
 * conventions and routines whose C++ signatures differ. registerHostFunctions and
 * registerHostConstants walk the tables and skip the names the script does not use, while
 * namesRoutineUsing applies the same filter to tell a caller in advance which types the function
 * declarations will need. registerFallbackTypes fills in two type names those declarations use, so
 * it has to run before the functions are registered. The tables are never changed; what differs
 * between runs arrives through the script and the ConstantContext.
 */
#include "ostrel/host/RegistrationTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "ostrel/dialogs/ColorPicker.h"
#include "ostrel/dialogs/ListDialogs.h"
#include "ostrel/dialogs/SimpleDialogs.h"
#include "ostrel/host/MacroStrings.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/hostlib/DesktopFunctions.h"
#include "ostrel/hostlib/DirFunctions.h"
#include "ostrel/hostlib/FileFunctions.h"
#include "ostrel/hostlib/ImageFunctions.h"
#include "ostrel/hostlib/ListFunctions.h"
#include "ostrel/hostlib/PathFunctions.h"
#include "ostrel/hostlib/RandomFunctions.h"
#include "ostrel/hostlib/RegistryFunctions.h"
#include "ostrel/hostlib/ShellFunctions.h"
#include "ostrel/hostlib/StringFunctions.h"
#include "ostrel/hostlib/SystemFunctions.h"
#include "ostrel/hostlib/VersionFunctions.h"
#include "ostrel/net/NetFunctions.h"
#include "ostrel/storage/Base64.h"
#include "ostrel/storage/Blowfish.h"
#include "ostrel/storage/Compression.h"
#include "ostrel/storage/CtdDocuments.h"
#include "ostrel/storage/Hashing.h"
#include "ostrel/storage/IniFunctions.h"
#include "ostrel/storage/LzmaContainer.h"
#include "ostrel/storage/ScriptAttachments.h"
#include "ostrel/storage/ZipArchive.h"
#include "ostrel/vm/ClassHostFunction.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::host {
namespace {

// The script passes a Char; the call bridge hands over 8-bit text, so the character is its first
// byte (#0 when the text is empty).
char charOf(const std::string& ch) { return ch.empty() ? '\0' : ch.front(); }

// The binder works from the C++ signature of the function it is given, so a Char parameter is
// taken here as a string and cut down to one character before the library routine is called. Of a
// longer text only the first byte counts: "ab" strips "a". The table row binds this adapter, not
// the library routine, and any other row with a Char parameter needs one like it.
std::string stripCharRow(const std::string& str, const std::string& ch) { return hostlib::strStripChar(str, charOf(ch)); }

// The list is a reference to the script's own pointer and is passed on as such, so a list that
// strParse makes for a nil variable ends up in that variable. Passing the pointer by value would
// lose the new list. The delimiter is reduced to its first byte: ";," splits at ";" alone.
void parseRow(ui::TStringList*& StrLst, const std::string& delimited_text, const std::string& delimiter) {
  hostlib::strParse(StrLst, delimited_text, charOf(delimiter));
}

// The incoming value of the variable is not read: it may still name a list the script freed.
void createRow(vm::Out<ui::TStringList*>& Lst) { hostlib::listCreate(Lst.value); }

// Links the viewer passes on open with the desktop's own program, as shellOpen does.
void viewHtmlRow(const std::string& Fname, const std::string& Title) {
  // The declaration seen by scripts has two parameters, while the viewer is given a third one, the
  // function that opens links. This adapter supplies it, so the script's declaration need not
  // mention it. The dialog code thereby gets its opener as a function pointer from here.
  dialogs::dlgViewHTMLFile(Fname, Title, &hostlib::shellOpen);
}

// Rows whose routine takes `var lst : TStringList`: a list the routine makes for a nil variable
// belongs to the script (its Free, or the end of the run, destroys it).
template <auto Fn>
constexpr script::TPSHostBinder kListRow = &vm::RegisterHostObjectFunction<Fn, vm::TPSObjectOwner::Script>;

// Rows whose routine makes a new list and returns it: the list is the script's from the start
// (its Free, or the end of the run, destroys it).
template <std::unique_ptr<ui::TStringList> (*Fn)()>
void newListResultRow(vm::TPSExec& exec, std::string_view name) {
  // These rows register themselves directly because the routine returns a unique_ptr, whose
  // ownership must be handed to the script step by step. The inner function captures nothing: Fn
  // is a template argument, so each routine gets its own instance of this binder and no extra data
  // has to travel with the registration. The name comes from the caller, which lets one template
  // serve several rows.
  exec.RegisterHostProc(
      name,
      [](vm::TPSExec& e, vm::TPSExternalProcRec&, vm::TPSStack&, vm::TPSStack& s) {
        // The unique_ptr keeps the list alive and owned while its handle is being made. If making
        // the handle raises an exception, the list is destroyed on the way out instead of being
        // leaked.
        std::unique_ptr<ui::TStringList> list = Fn();
        // The handle is requested with the script as owner, which is what lets the script's Free
        // or the end of the run destroy the list. The inner call runs first, so the result slot is
        // written only once a valid handle exists.
        vm::setSlotObjectHandle(s, -1, vm::classfn::importerOf(e).HandleFor(list.get(), vm::TPSObjectOwner::Script));
        // From here on the script's side is the only owner. Without this line the unique_ptr would
        // delete the list when the function returns, and the script would hold a handle to a
        // destroyed object. Moving it above the previous line would leave the list without an
        // owner if making the handle failed.
        list.release();
        return true;
      },
      nullptr, nullptr, std::string(1, '\x01'));
}

// A bound runtime's own script file is read, never written: attaching to it warns and stops.
void attachToScriptRow(const std::string& script, const std::string& fname) {
  // The test looks at the file the caller passed, not at the name of the running script, so
  // attaching to another, unbound script file still works from within a bound runtime. Returning
  // the call's result is allowed because both functions are void; it shows the warning and leaves
  // before anything is written. The script gets no error value and simply carries on with its next
  // statement.
  if (storage::isBoundScriptFile(script)) return dialogs::dlgWarning("Ostrel", "Cannot attach files to a bound runtime!");
  storage::sysAttachToScript(script, fname);
}

// Rows without a binder wait for their routines: the clipboard and the screen size; dialogs.
constexpr std::array<HostFunctionRow, 217> kFunctions = {{
    {"strReturnSystemDir", "function strReturnSystemDir(const DirName : String) : String; ", &vm::RegisterHostFunction<&hostlib::strReturnSystemDir>},  // 1
    {"strGetWindowsDirectory", "function strGetWindowsDirectory : String;", &vm::RegisterHostFunction<&hostlib::strGetWindowsDirectory>},  // 2
    {"strGetUserName", "function strGetUserName : String;", &vm::RegisterHostFunction<&hostlib::strGetUserName>},  // 3
    {"strGetComputerName", "function strGetComputerName : String;", &vm::RegisterHostFunction<&hostlib::strGetComputerName>},  // 4
    {"strMakeTempFile", "function strMakeTempFile(const Extension: string): string;", &vm::RegisterHostFunction<&hostlib::strMakeTempFile>},  // 5
    {"strGetTempPath", "function strGetTempPath: String;", &vm::RegisterHostFunction<&hostlib::strGetTempPath>},  // 6
    {"strTrim", "function strTrim(str : String): String;", &vm::RegisterHostFunction<&hostlib::strTrim>},  // 7
    {"strTrimLeft", "function strTrimLeft(str : String): String;", &vm::RegisterHostFunction<&hostlib::strTrimLeft>},  // 8
    {"strTrimRight", "function strTrimRight(str : String): String;", &vm::RegisterHostFunction<&hostlib::strTrimRight>},  // 9
    {"strLowerCase", "function strLowerCase(str : String): String;", &vm::RegisterHostFunction<&hostlib::strLowerCase>},  // 10
    {"strUpperCase", "function strUpperCase(str : String): String;", &vm::RegisterHostFunction<&hostlib::strUpperCase>},  // 11
    {"strChangeCase", "function strChangeCase(str : String): String;", &vm::RegisterHostFunction<&hostlib::strChangeCase>},  // 12
    {"strTitleCase", "function strTitleCase(str : String): String;", &vm::RegisterHostFunction<&hostlib::strTitleCase>},  // 13
    {"strInitialCase", "function strInitialCase(str : String): String;", &vm::RegisterHostFunction<&hostlib::strInitialCase>},  // 14
    {"strSentenceCase", "function strSentenceCase(str : String): String;", &vm::RegisterHostFunction<&hostlib::strSentenceCase>},  // 15
    {"strCountWords", "function strCountWords(str : String): Integer;", &vm::RegisterHostFunction<&hostlib::strCountWords>},  // 16
    {"strCommaThousand", "function strCommaThousand(Val : LongInt): String;", &vm::RegisterHostFunction<&hostlib::strCommaThousand>},  // 17
    {"strStripChar", "function strStripChar(str : String; ch: char): String;", &vm::RegisterHostFunction<&stripCharRow>},  // 18
    {"strReverse", "function strReverse(str : String): String;", &vm::RegisterHostFunction<&hostlib::strReverse>},  // 19
    {"strParseURL", "procedure strParseURL(const URL : String; var Proto, User, Pass, Host, Port, Path : String);", &vm::RegisterHostFunction<&hostlib::strParseURL>},  // 20
    {"strUrlEncode", "function strUrlEncode(const DecodedStr: String; Pluses: Boolean): String;", &vm::RegisterHostFunction<&hostlib::strUrlEncode>},  // 21
    {"strUrlDecode", "function strUrlDecode(const EncodedStr: String): String;", &vm::RegisterHostFunction<&hostlib::strUrlDecode>},  // 22
    {"strSubString", "Function strSubString(Const Source: String; Const StartPos : Integer; Const EndPos : Integer) : String;", &vm::RegisterHostFunction<&hostlib::strSubString>},  // 23
    {"strReplaceAll", "function strReplaceAll(const S, OldPattern, NewPattern: string): string;", &vm::RegisterHostFunction<&hostlib::strReplaceAll>},  // 24
    {"strParse", "procedure strParse(var StrLst: TStringList; delimited_text: string; delimiter: Char);", kListRow<&parseRow>},  // 25
    {"strFileToString", "function strFileToString(const Filename:  string) : string;", &vm::RegisterHostFunction<&hostlib::strFileToString>},  // 26
    {"strStripHTML", "function strStripHTML(s : String) : String;", &vm::RegisterHostFunction<&hostlib::strStripHTML>},  // 27
    {"strGenerateGUID", "function strGenerateGUID : string;", &vm::RegisterHostFunction<&hostlib::strGenerateGUID>},  // 28
    {"strMacroString", "function strMacroString(Const s : String) : String;", &vm::RegisterHostFunction<&strMacroString>},  // 29
    {"strChangeFileExt", "function strChangeFileExt(const filename, ext : String) : String;", &vm::RegisterHostFunction<&hostlib::strChangeFileExt>},  // 30
    {"strChangeFileRoot", "function strChangeFileRoot(const fname : String; const OldRoot, NewRoot : String) : String;", &vm::RegisterHostFunction<&hostlib::strChangeFileRoot>},  // 31
    {"strChangeFilePath", "function strChangeFilePath(const fname : String; const NewPath : String) : String;", &vm::RegisterHostFunction<&hostlib::strChangeFilePath>},  // 32
    {"strChangeFilePart", "function strChangeFilePart(const fname : String; const NewFilePart : String) : String;", &vm::RegisterHostFunction<&hostlib::strChangeFilePart>},  // 33
    {"strChangeFileDrive", "function strChangeFileDrive(const fname : String; const NewDrive : string) : String;", &vm::RegisterHostFunction<&hostlib::strChangeFileDrive>},  // 34
    {"strExtractFilePath", "function strExtractFilePath(const FileName: String): String;", &vm::RegisterHostFunction<&hostlib::strExtractFilePath>},  // 35
    {"strExtractShortPathName", "function strExtractShortPathName(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractShortPathName>},  // 36
    {"strExtractFileDir", "function strExtractFileDir(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractFileDir>},  // 37
    {"strExtractFileName", "function strExtractFileName(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractFileName>},  // 38
    {"strExtractFileExt", "function strExtractFileExt(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractFileExt>},  // 39
    {"strExtractFileDrive", "function strExtractFileDrive(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractFileDrive>},  // 40
    {"strColorToStr", "function strColorToStr(clr : TColor) : String;", &vm::RegisterHostFunction<&hostlib::strColorToStr>},  // 41
    {"strStrToColor", "function strStrToColor(str : String) : TColor;", &vm::RegisterHostFunction<&hostlib::strStrToColor>},  // 42
    {"debugWrite", "procedure debugWrite(const lne : String);", &vm::RegisterHostFunction<&hostlib::debugWrite>},  // 43
    {"WriteLn", "procedure WriteLn(const lne : String);", &vm::RegisterHostFunction<&hostlib::debugWrite>},  // 44
    {"debugLog", "procedure debugLog(const lne : String);", &vm::RegisterHostFunction<&hostlib::debugLog>},  // 45
    {"debugSave", "procedure debugSave(const fname : String);", &vm::RegisterHostFunction<&hostlib::debugSave>},  // 46
    {"ShellRun", "procedure ShellRun(cmdline, params : String; WindowType : Integer);", &vm::RegisterHostFunction<&hostlib::ShellRun>},  // 47
    {"ShellRunWait", "procedure ShellRunWait(cmdline, params : String; WindowType : Integer);", &vm::RegisterHostFunction<&hostlib::ShellRunWait>},  // 48
    {"ShellVerb", "procedure ShellVerb(Verb, Document : String);", &vm::RegisterHostFunction<&hostlib::ShellVerb>},  // 49
    {"ShellVerbParams", "procedure ShellVerbParams(Verb, Document, Params : String);", &vm::RegisterHostFunction<&hostlib::ShellVerbParams>},  // 50
    {"shellOpen", "procedure shellOpen(const doc : String);", &vm::RegisterHostFunction<&hostlib::shellOpen>},  // 51
    {"shellRunCommand", "function shellRunCommand(const cmdline : String; var outstr : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::shellRunCommand>},  // 52
    {"DoOpen", "function DoOpen(const title, filter, path : String) : String;", &vm::RegisterHostFunction<&dialogs::DoOpen>},  // 53
    {"DoSave", "function DoSave(const title, filter, path, defaultExt : String) : String;", &vm::RegisterHostFunction<&dialogs::DoSave>},  // 54
    {"dlgOpen", "function dlgOpen(Title, Filter : String) : String;", &vm::RegisterHostFunction<&dialogs::dlgOpen>},  // 55
    {"dlgDirectory", "function dlgDirectory(const Title, Folder: String) : String;", &vm::RegisterHostFunction<&dialogs::dlgDirectory>},  // 56
    {"dlgSave", "function dlgSave(const title, filter, defaultExt : String) : String;", &vm::RegisterHostFunction<&dialogs::dlgSave>},  // 57
    {"dlgMessage", "Procedure dlgMessage(text : String);", &vm::RegisterHostFunction<&dialogs::dlgMessage>},  // 58
    {"dlgAsk", "Function dlgAsk(const TipText : String) : Integer;", &vm::RegisterHostFunction<&dialogs::dlgAsk>},  // 59
    {"dlgColor", "function dlgColor(const Title : String) : TColor;", &vm::RegisterHostFunction<&dialogs::dlgColor>},  // 60
    {"dlgInput", "function dlgInput(const caption, prompt, default : String) : String;", &vm::RegisterHostFunction<&dialogs::dlgInput>},  // 61
    {"dlgUserPass", "procedure dlgUserPass(var username, password : String);", &vm::RegisterHostFunction<&dialogs::dlgUserPass>},  // 62
    {"dlgWarning", "procedure dlgWarning(const title, message : String);", &vm::RegisterHostFunction<&dialogs::dlgWarning>},  // 63
    {"dlgPickColor", "Function dlgPickColor(clr : TColor; Title : String; IniFileName : String) : TColor;", &vm::RegisterHostFunction<&dialogs::dlgPickColor>},  // 64
    {"dlgListManager", "procedure dlgListManager(const title : String; var lst : TStringList);", kListRow<&dialogs::dlgListManager>},  // 65
    {"dlgTextEditList", "procedure dlgTextEditList(var lst : TStringList; const AboutTXT, TitleTXT : String);", kListRow<&dialogs::dlgTextEditList>},  // 66
    {"dlgTextEdit", "procedure dlgTextEdit(const fname : String; const AboutTxt, titleTXT : String);", &vm::RegisterHostFunction<&dialogs::dlgTextEdit>},  // 67
    {"dlgViewHTMLFile", "procedure dlgViewHTMLFile(const Fname, Title : String);", &vm::RegisterHostFunction<&viewHtmlRow>},  // 68
    {"dlgViewCTDFile", "procedure dlgViewCTDFile(const fname, title : String);", &vm::RegisterHostFunction<&dialogs::dlgViewCTDFile>},  // 69
    {"dlgTextPad", "procedure dlgTextPad(const title : String; var lst : TStringList; const ReadOnly : Boolean);", kListRow<&dialogs::dlgTextPad>},  // 70
    {"dlgSelector", "function dlgSelector(const title : String; var lst : TStringList) : Integer;", kListRow<&dialogs::dlgSelector>},  // 71
    {"dirCreate", "function dirCreate(Const NewDir : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::dirCreate>},  // 72
    {"dirForce", "function dirForce(Const Dir: string): Boolean;", &vm::RegisterHostFunction<&hostlib::dirForce>},  // 73
    {"dirRemove", "function dirRemove(Const Dir : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::dirRemove>},  // 74
    {"dirCopy", "procedure dirCopy(Const Source, Destination : String);", &vm::RegisterHostFunction<&hostlib::dirCopy>},  // 75
    {"dirSync", "procedure dirSync(Const Source, Destination : String);", &vm::RegisterHostFunction<&hostlib::dirSync>},  // 76
    {"dirMaster", "procedure dirMaster(Const Master, Submissive : String);", &vm::RegisterHostFunction<&hostlib::dirMaster>},  // 77
    {"dirExists", "function dirExists(Const directory : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::dirExists>},  // 78
    {"ShowMessage", "Procedure ShowMessage(const MSG: string);", &vm::RegisterHostFunction<&dialogs::dlgMessage>},  // 79
    {"DateTimeToStr", "function DateTimeToStr(DateTime: TDateTime): string;", &vm::RegisterHostFunction<&hostlib::DateTimeToStr>},  // 80
    {"TimeToStr", "function TimeToStr(Time: TDateTime): string;", &vm::RegisterHostFunction<&hostlib::TimeToStr>},  // 81
    {"DateToStr", "function DateToStr(Date: TDateTime): string;", &vm::RegisterHostFunction<&hostlib::DateToStr>},  // 82
    {"DateTimeToStr", "function DateTimeToStr(DateTime : TDateTime): string;", &vm::RegisterHostFunction<&hostlib::DateTimeToStr>},  // 83
    {"ColorToStr", "function ColorToStr(clr : TColor): string;", &vm::RegisterHostFunction<&hostlib::strColorToStr>},  // 84
    {"StrToColor", "function StrToColor(Str : String): TColor;", &vm::RegisterHostFunction<&hostlib::strStrToColor>},  // 85
    {"Randomize", "procedure Randomize;", &vm::RegisterHostFunction<&hostlib::Randomize>},  // 86
    {"Random", "function Random(const range : Integer) : Integer;", &vm::RegisterHostFunction<&hostlib::Random>},  // 87
    {"FileExistsUTF8", "function FileExistsUTF8(const Filename : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::FileExistsUTF8>},  // 88
    {"Sleep", "procedure Sleep(const Milliseconds : Integer);", &vm::RegisterHostFunction<&hostlib::Sleep>},  // 89
    {"Backslash", "function Backslash(const Path : String) : String;", &vm::RegisterHostFunction<&hostlib::Backslash>},  // 90
    {"FileDateTodateTime", "function FileDateTodateTime(FileDate : LongInt) : TDateTime;", &vm::RegisterHostFunction<&hostlib::FileDateTodateTime>},  // 91
    {"SetCurrentDir", "procedure SetCurrentDir(Directory : string);", &vm::RegisterHostFunction<&hostlib::SetCurrentDir>},  // 92
    {"GetCurrentDir", "function GetCurrentDir : string;", &vm::RegisterHostFunction<&hostlib::GetCurrentDir>},  // 93
    {"ExpandFilename", "function ExpandFilename(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::ExpandFilename>},  // 94
    {"ExtractRelativePath", "function ExtractRelativePath(const BaseName: String; const DestName: string) : String;", &vm::RegisterHostFunction<&hostlib::ExtractRelativePath>},  // 95
    {"netFTPPut", "function netFTPPut(const IP, Port, Dir, Filename, LocalFilename, User, Pass : String) : Boolean;", &vm::RegisterHostFunction<&net::netFTPPut>},  // 96
    {"netFTPGet", "function netFTPGet(const IP, Port, Dir, Filename, LocalFilename, User, Pass : String) : Boolean;", &vm::RegisterHostFunction<&net::netFTPGet>},  // 97
    {"netPing", "function netPing(const Host: string): Integer;", &vm::RegisterHostFunction<&net::netPing>},  // 98
    {"netTraceRoute", "function netTraceRoute(const Host: string): string;", &vm::RegisterHostFunction<&net::netTraceRoute>},  // 99
    {"netGetIPS", "function netGetIPS : Tstrings;", &newListResultRow<&net::netGetIPS>},  // 100
    {"netSyncTime", "function netSyncTime(const host : String) : Boolean;", &vm::RegisterHostFunction<&net::netSyncTime>},  // 101
    {"netHttpPost", "procedure netHttpPost(const URL, Local : String);", &vm::RegisterHostFunction<&net::netHttpPost>},  // 102
    {"netHTTPGet", "procedure netHTTPGet(const URL, Filename : String);", &vm::RegisterHostFunction<&net::netHTTPGet>},  // 103
    {"bfEncrypt", "function bfEncrypt(str, password: string): string;", &vm::RegisterHostFunction<&storage::bfEncrypt>},  // 104
    {"bfDecrypt", "function bfDecrypt(str, password: string): string;", &vm::RegisterHostFunction<&storage::bfDecrypt>},  // 105
    {"base64Encode", "function base64Encode(const s:string):String;", &vm::RegisterHostFunction<&storage::base64Encode>},  // 106
    {"base64Decode", "function base64Decode(const s:string):String;", &vm::RegisterHostFunction<&storage::base64Decode>},  // 107
    {"ChangeFileExt", "function ChangeFileExt(const filename, ext : String) : String;", &vm::RegisterHostFunction<&hostlib::strChangeFileExt>},  // 108
    {"ExtractFilePath", "function ExtractFilePath(const FileName: String): String;", &vm::RegisterHostFunction<&hostlib::strExtractFilePath>},  // 109
    {"ExtractShortPathName", "function ExtractShortPathName(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractShortPathName>},  // 110
    {"ExtractFileDir", "function ExtractFileDir(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractFileDir>},  // 111
    {"ExtractFileName", "function ExtractFileName(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractFileName>},  // 112
    {"ExtractFileExt", "function ExtractFileExt(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractFileExt>},  // 113
    {"ExtractFileDrive", "function ExtractFileDrive(const filename : String) : String;", &vm::RegisterHostFunction<&hostlib::strExtractFileDrive>},  // 114
    {"fileExists", "function fileExists(const filename : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::FileExistsUTF8>},  // 115
    {"fileCopy", "function fileCopy(const SrcFilename, DestFilename: string; PreserveTime: boolean): boolean;", &vm::RegisterHostFunction<&hostlib::fileCopy>},  // 116
    {"fileLog", "procedure fileLog(const Filename, Entry: string);", &vm::RegisterHostFunction<&hostlib::fileLog>},  // 117
    {"fileDelete", "function fileDelete(const Filename: string) : boolean;", &vm::RegisterHostFunction<&hostlib::fileDelete>},  // 118
    {"fileRename", "function fileRename(const OldName, NewName: string) : boolean;", &vm::RegisterHostFunction<&hostlib::fileRename>},  // 119
    {"fileList", "function fileList(FDirectory, Filter: string; var lst : TStringList; const Recurse : Boolean): boolean;", kListRow<&hostlib::fileList>},  // 120
    {"fileSize", "function fileSize(const fname : String) : Longint;", &vm::RegisterHostFunction<&hostlib::fileSize>},  // 121
    {"fileAge", "function fileAge(const fname : String) : Integer;", &vm::RegisterHostFunction<&hostlib::fileAge>},  // 122
    {"fileCRC32", "function fileCRC32(const fname : String) : String;", &vm::RegisterHostFunction<&storage::fileCRC32>},  // 123
    {"fileMD5", "function fileMD5(Const Fname : String) : String;", &vm::RegisterHostFunction<&storage::fileMD5>},  // 124
    {"fileSHA1", "function fileSHA1(Const Fname : String) : String;", &vm::RegisterHostFunction<&storage::fileSHA1>},  // 125
    {"fileZipList", "procedure fileZipList(Const Zipfile, ZipPath : String; var lst : TStringList);", kListRow<&storage::fileZipList>},  // 126
    {"fileUnzipAll", "procedure fileUnzipAll(const zipFile : String);", &vm::RegisterHostFunction<&storage::fileUnzipAll>},  // 127
    {"fileUnzipAllToPath", "procedure fileUnzipAllToPath(const zipFile, OutDir : String);", &vm::RegisterHostFunction<&storage::fileUnzipAllToPath>},  // 128
    {"fileBZipDecompress", "function fileBZipDecompress(const inFile, outFile : String) : Boolean;", &vm::RegisterHostFunction<&storage::fileBZipDecompress>},  // 129
    {"fileGZipDecompress", "procedure fileGZipDecompress(const fname : String);", &vm::RegisterHostFunction<&storage::fileGZipDecompress>},  // 130
    {"fileGZipCompress", "procedure fileGZipCompress(const fname : String);", &vm::RegisterHostFunction<&storage::fileGZipCompress>},  // 131
    {"fileLZMACompress", "function fileLZMACompress(const source, output : String) : Boolean;", &vm::RegisterHostFunction<&storage::fileLZMACompress>},  // 132
    {"fileLZMADecompress", "function fileLZMADecompress(const source, output : String) : Boolean;", &vm::RegisterHostFunction<&storage::fileLZMADecompress>},  // 133
    {"fileDecompress", "procedure fileDecompress(Const fname, OutFile : String);", &vm::RegisterHostFunction<&storage::fileDecompress>},  // 134
    {"fileCompress", "procedure fileCompress(Const fname, OutFile : String);", &vm::RegisterHostFunction<&storage::fileCompress>},  // 135
    {"listDelDuplicates", "procedure listDelDuplicates(var TheList : TStringList);", kListRow<&hostlib::listDelDuplicates>},  // 136
    {"listCopy", "procedure listCopy(var From, ToLst : TStringList)", kListRow<&hostlib::listCopy>},  // 137
    {"listAppend", "procedure listAppend(var FromList, ToList : TStringList);", kListRow<&hostlib::listAppend>},  // 138
    {"listCreate", "procedure listCreate(var Lst : TStringList);", kListRow<&createRow>},  // 139
    {"listReverse", "procedure listReverse(var Lst : TStringList);", kListRow<&hostlib::listReverse>},  // 140
    {"sysWallpaper", "procedure sysWallpaper(const Filename : String; const style : Integer);", &vm::RegisterHostFunction<&hostlib::sysWallpaper>},  // 141
    {"sysParamCount", "function sysParamCount : Integer;", &vm::RegisterHostFunction<&hostlib::sysParamCount>},  // 142
    {"sysParamString", "function sysParamString(const idx : Integer) : String;", &vm::RegisterHostFunction<&hostlib::sysParamString>},  // 143
    {"sysGetEnvVar", "function sysGetEnvVar(const Variable : String) : String;", &vm::RegisterHostFunction<&hostlib::sysGetEnvVar>},  // 144
    {"sysSetEnvVar", "procedure sysSetEnvVar(const Variable, Value : String);", &vm::RegisterHostFunction<&hostlib::sysSetEnvVar>},  // 145
    {"sysClipboardSetText", "procedure sysClipboardSetText(const txt : String);", &vm::RegisterHostFunction<&hostlib::sysClipboardSetText>},  // 146
    {"sysClipboardGetText", "function sysClipboardGetText: String;", &vm::RegisterHostFunction<&hostlib::sysClipboardGetText>},  // 147
    {"sysScreenSize", "procedure sysScreenSize(var w, h : Integer);", &vm::RegisterHostFunction<&hostlib::sysScreenSize>},  // 148
    {"sysAttachToScript", "procedure sysAttachToScript(const script, fname : String);", &vm::RegisterHostFunction<&attachToScriptRow>},  // 149
    {"sysExtractFileFromScript", "procedure sysExtractFileFromScript(const script, fname, output : String);", &vm::RegisterHostFunction<&storage::sysExtractFileFromScript>},  // 150
    {"sndPlaySound", "procedure sndPlaySound(FileName: string);", &vm::RegisterHostFunction<&hostlib::sndPlaySound>},  // 151
    {"sndMCIString", "procedure sndMCIString(const str : String);", &vm::RegisterHostFunction<&hostlib::sndMCIString>},  // 152
    {"iniReadString", "function iniReadString(const filename, section, variable, default : String) : String;", &vm::RegisterHostFunction<&storage::iniReadString>},  // 153
    {"iniWriteString", "Procedure iniWriteString(const filename, section, variable, Value : String);", &vm::RegisterHostFunction<&storage::iniWriteString>},  // 154
    {"iniReadInteger", "function iniReadInteger(const filename, section, variable : String; Default : Integer) : Integer;", &vm::RegisterHostFunction<&storage::iniReadInteger>},  // 155
    {"iniWriteInteger", "Procedure iniWriteInteger(const filename, section, variable: String; Value : Integer);", &vm::RegisterHostFunction<&storage::iniWriteInteger>},  // 156
    {"iniWriteList", "Procedure iniWriteList(const filename, section : String; Var Lst : TStringList);", kListRow<&storage::iniWriteList>},  // 157
    {"iniReadList", "Procedure iniReadList(const filename, section : String; Default : string; var lst : TStringList);", kListRow<&storage::iniReadList>},  // 158
    {"iniReadColor", "function iniReadColor(const filename, section, variable : String; const default : TColor) : TColor;", &vm::RegisterHostFunction<&storage::iniReadColor>},  // 159
    {"iniWriteColor", "Procedure iniWriteColor(const filename, section, variable : String; const Value : TColor);", &vm::RegisterHostFunction<&storage::iniWriteColor>},  // 160
    {"iniWriteCSV", "procedure iniWriteCSV(const filename, section, variable : String; var lst : TStringList);", kListRow<&storage::iniWriteCSV>},  // 161
    {"iniReadCSV", "procedure iniReadCSV(const filename, section, variable : String; var lst : TStringList);", kListRow<&storage::iniReadCSV>},  // 162
    {"iniEraseSection", "Procedure iniEraseSection(const filename, section : String);", &vm::RegisterHostFunction<&storage::iniEraseSection>},  // 163
    {"iniWriteBoolean", "Procedure iniWriteBoolean(const filename, section, variable : String; const Value : Boolean);", &vm::RegisterHostFunction<&storage::iniWriteBoolean>},  // 164
    {"iniReadBoolean", "function iniReadBoolean(const filename, section, variable : String; const default : Boolean) : Boolean;", &vm::RegisterHostFunction<&storage::iniReadBoolean>},  // 165
    {"iniWriteTextFile", "procedure iniWriteTextFile(const iniFile : String; const fname : String);", &vm::RegisterHostFunction<&storage::iniWriteTextFile>},  // 166
    {"iniReadTextFile", "function iniReadTextFile(const iniFile : String; const fname, output : String) : Boolean;", &vm::RegisterHostFunction<&storage::iniReadTextFile>},  // 167
    {"iniReadInnerList", "procedure iniReadInnerList(const iniFile, SectionName, VarName : String; var lst : TStringList);", kListRow<&storage::iniReadInnerList>},  // 168
    {"iniWriteInnerList", "procedure iniWriteInnerList(const iniFile, SectionName, VarName : String; var lst : TStringList);", kListRow<&storage::iniWriteInnerList>},  // 169
    {"iniCompress", "function iniCompress(const Orig, Fname : String ) : String;", &vm::RegisterHostFunction<&storage::iniCompress>},  // 170
    {"iniDecompress", "function iniDecompress(const Fname : String) : String;", &vm::RegisterHostFunction<&storage::iniDecompress>},  // 171
    {"imgCreate", "Procedure imgCreate(const idx : Integer);", &vm::RegisterHostFunction<&hostlib::imgCreate>},  // 172
    {"imgCreateBlank", "procedure imgCreateBlank(const idx : Integer; Const Wid, Hei : Integer);", &vm::RegisterHostFunction<&hostlib::imgCreateBlank>},  // 173
    {"imgFree", "Procedure imgFree(const idx : Integer);", &vm::RegisterHostFunction<&hostlib::imgFree>},  // 174
    {"imgResize", "Procedure imgResize(const idx, w, h : Integer);", &vm::RegisterHostFunction<&hostlib::imgResize>},  // 175
    {"imgLoadFromFile", "Procedure imgLoadFromFile(const idx : Integer; const fname : String);", &vm::RegisterHostFunction<&hostlib::imgLoadFromFile>},  // 176
    {"imgSaveToFile", "Procedure imgSaveToFile(const idx : Integer; const fname : String);", &vm::RegisterHostFunction<&hostlib::imgSaveToFile>},  // 177
    {"imgFlip24", "procedure imgFlip24(const idx : Integer; const Horiz, Vert : Boolean);", &vm::RegisterHostFunction<&hostlib::imgFlip24>},  // 178
    {"imgGetFree", "function imgGetFree : Integer;", &vm::RegisterHostFunction<&hostlib::imgGetFree>},  // 179
    {"imgGetSize", "procedure imgGetSize(const idx : Integer; var Wid, Hei : Integer);", &vm::RegisterHostFunction<&hostlib::imgGetSize>},  // 180
    {"imgSetBrushColor", "procedure imgSetBrushColor(const clr : TColor);", &vm::RegisterHostFunction<&hostlib::imgSetBrushColor>},  // 181
    {"imgSetPenColor", "procedure imgSetPenColor(const clr : TColor);", &vm::RegisterHostFunction<&hostlib::imgSetPenColor>},  // 182
    {"imgSetFont", "procedure imgSetFont(const fname : String; const fontsize : Integer; Const fontColor : TColor);", &vm::RegisterHostFunction<&hostlib::imgSetFont>},  // 183
    {"imgFontStyle", "procedure imgFontStyle(const Bold, Italic, Underline : Boolean);", &vm::RegisterHostFunction<&hostlib::imgFontStyle>},  // 184
    {"imgDrawLine", "procedure imgDrawLine(const idx : Integer; const x, y, x2, y2 : Integer);", &vm::RegisterHostFunction<&hostlib::imgDrawLine>},  // 185
    {"imgDrawText", "procedure imgDrawText(const idx : Integer; const x, y : Integer; const txt : String);", &vm::RegisterHostFunction<&hostlib::imgDrawText>},  // 186
    {"imgDrawImage", "procedure imgDrawImage(const DestIdx, SourceIDX : Integer; const x, y : Integer);", &vm::RegisterHostFunction<&hostlib::imgDrawImage>},  // 187
    {"imgDuplicateImage", "procedure imgDuplicateImage(const DestIdx, SourceIDX : Integer);", &vm::RegisterHostFunction<&hostlib::imgDuplicateImage>},  // 188
    {"regReadString", "function regReadString(root : Integer; Path, value : String) : String;", &vm::RegisterHostFunction<&hostlib::regReadString>},  // 189
    {"regWriteString", "function regWriteString(root : Integer; Path, value, val : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::regWriteString>},  // 190
    {"regReadInteger", "function regReadInteger(root : Integer; Path, value : String) : Integer;", &vm::RegisterHostFunction<&hostlib::regReadInteger>},  // 191
    {"regWriteInteger", "function regWriteInteger(root : Integer; Path, value : String; val : Integer) : Boolean;", &vm::RegisterHostFunction<&hostlib::regWriteInteger>},  // 192
    {"regCreateKey", "function regCreateKey(root : Integer; Key : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::regCreateKey>},  // 193
    {"regDeleteKey", "function regDeleteKey(root : Integer; Key : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::regDeleteKey>},  // 194
    {"regDeleteValue", "function regDeleteValue(root : Integer; Key, Value : String) : Boolean;", &vm::RegisterHostFunction<&hostlib::regDeleteValue>},  // 195
    {"verGetDottedVersion", "function verGetDottedVersion(Const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetDottedVersion>},  // 196
    {"verGetProductVersion", "function verGetProductVersion(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetProductVersion>},  // 197
    {"verGetComments", "function verGetComments(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetComments>},  // 198
    {"verGetCompanyName", "function verGetCompanyName(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetCompanyName>},  // 199
    {"verGetFileDescription", "function verGetFileDescription(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetFileDescription>},  // 200
    {"verGetFileVersion", "function verGetFileVersion(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetFileVersion>},  // 201
    {"verGetInternalName", "function verGetInternalName(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetInternalName>},  // 202
    {"verGetLegalCopyright", "function verGetLegalCopyright(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetLegalCopyright>},  // 203
    {"verGetLegalTrademarks", "function verGetLegalTrademarks(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetLegalTrademarks>},  // 204
    {"verGetOriginalFilename", "function verGetOriginalFilename(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetOriginalFilename>},  // 205
    {"verGetPrivateBuild", "function verGetPrivateBuild(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetPrivateBuild>},  // 206
    {"verGetProductName", "function verGetProductName(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetProductName>},  // 207
    {"verGetSpecialBuild", "function verGetSpecialBuild(const fname : String) : String;", &vm::RegisterHostFunction<&hostlib::verGetSpecialBuild>},  // 208
    {"CTDGetSectionList", "procedure CTDGetSectionList(const fname : String; var lst : TStringList);", kListRow<&storage::CTDGetSectionList>},  // 209
    {"CTDGetSection", "procedure CTDGetSection(const fname, SectionName : String; var lst : TStringList);", kListRow<&storage::CTDGetSection>},  // 210
    {"CTDAddSection", "procedure CTDAddSection(const fname, SectionName : String; var SectionContent : TStringList);", kListRow<&storage::CTDAddSection>},  // 211
    {"CTDDeleteSection", "procedure CTDDeleteSection(const fname, SectionName : String);", &vm::RegisterHostFunction<&storage::CTDDeleteSection>},  // 212
    {"CTDReadProperty", "function CTDReadProperty(const fname, propName : String) : String;", &vm::RegisterHostFunction<&storage::CTDReadProperty>},  // 213
    {"CTDSetProperty", "procedure CTDSetProperty(const fname, PropName, PropValue : String);", &vm::RegisterHostFunction<&storage::CTDSetProperty>},  // 214
    {"CTDStripTags", "Function CTDStripTags(const s : String) : String;", &vm::RegisterHostFunction<&storage::CTDStripTags>},  // 215
    {"CTDGetBookmarks", "procedure CTDGetBookmarks(const fname : String; var lst : TStringList);", kListRow<&storage::CTDGetBookmarks>},  // 216
    {"CTDSetBookmarks", "procedure CTDSetBookmarks(const fname : String; var lst : TStringList);", kListRow<&storage::CTDSetBookmarks>},  // 217
}};

using CV = ConstantValue;
// The three row helpers are constexpr, so the constant table is complete at compile time and needs
// no start-up code; it can be read from other static initialisers without any question of order.
// Each helper fills every field and leaves the unused ones at zero or empty. IntegerRow("wp_Fit",
// 6) gives a row of type "Integer" with source Integer, integer 6, real 0 and no text.
constexpr HostConstantRow IntegerRow(std::string_view name, std::int64_t value) {
  // The values are matched to the fields by position: name, type name, source, integer, real,
  // text. A field added or moved in HostConstantRow must be followed here, in the other two
  // helpers and in the row for math_PI, which is written out by hand. Swapping the two numeric
  // fields could go unnoticed by the compiler, since a constant 0 fits either of them.
  return {name, "Integer", CV::Integer, value, 0, {}};
}
// The row keeps a view of the text, not a copy, so the argument has to outlive the table; string
// literals do, because they last for the whole run. The view's length is found by looking for the
// terminating zero, so a text with a zero character inside would be cut off at that point.
constexpr HostConstantRow TextRow(std::string_view name, std::string_view text) {
  return {name, "String", CV::Text, 0, 0, text};
}
// A row of this kind carries no value of its own; constantText works it out from the
// ConstantContext at registration. The type is fixed to "String" because those values are stored
// with SetString. A new ConstantValue for such a row also needs its case in constantText, or the
// script would see an empty string.
constexpr HostConstantRow SourceRow(std::string_view name, CV source) { return {name, "String", source, 0, 0, {}}; }

// The array length is part of the type. A row too many stops the build, but a row too few does
// not: the rest would be filled with empty rows that have no name and the source Integer. The
// number has to be changed together with the rows, and so does the count given in the header.
// Equal numbers in different groups are fine, since each name is registered separately: wp_Center,
// wt_Min and id_No are all 0.
constexpr std::array<HostConstantRow, 33> kConstants = {{
    IntegerRow("wp_Center", 0),
    IntegerRow("wp_Tile", 1),
    IntegerRow("wp_Stretch", 2),
    IntegerRow("wp_Fit", 6),
    IntegerRow("wp_Fill", 10),
    IntegerRow("wt_Min", 0),
    IntegerRow("wt_Max", 1),
    IntegerRow("wt_Hide", 2),
    IntegerRow("wt_ShowNormal", 3),
    IntegerRow("ir_Nearest", 0),
    IntegerRow("ir_Draft", 1),
    IntegerRow("ir_Linear", 2),
    IntegerRow("ir_Kernel", 3),
    IntegerRow("HKEY_CLASSES_ROOT", 0),
    IntegerRow("HKEY_LOCAL_MACHINE", 1),
    IntegerRow("HKEY_CURRENT_USER", 2),
    IntegerRow("HKEY_USERS", 3),
    IntegerRow("HKEY_CURRENT_CONFIG", 4),
    IntegerRow("st_Never", 0),
    IntegerRow("st_Always", 1),
    IntegerRow("id_No", 0),
    IntegerRow("id_Yes", 1),
    // Scripts rely on these exact characters: stCRLF is LF then CR, stCR is LF and stLF is CR.
    TextRow("stCRLF", "\n\r"),
    TextRow("stCR", "\n"),
    TextRow("stLF", "\r"),
    SourceRow("scriptINI", CV::ConfigFile),
    SourceRow("scr_Filename", CV::ScriptFileName),
    SourceRow("scr_Path", CV::ScriptPath),
    SourceRow("scr_Name", CV::ScriptName),
    SourceRow("scr_Ext", CV::ScriptExt),
    SourceRow("scr_INI", CV::ScriptIni),
    SourceRow("scr_Log", CV::ScriptLog),
    // This 12-digit value, not pi to full precision: scripts compare against it.
    {"math_PI", "Extended", CV::Real, 0, 3.14159265359, {}},
}};

}  // namespace

// The span points into a constant array that exists for the whole run, so callers may keep it and
// nothing is copied. It covers the complete table, not just what the current script names, and a
// caller that goes through it has to test the binder for null itself, as the two loops over the
// functions below do.
std::span<const HostFunctionRow> hostFunctionTable() { return kFunctions; }
// Rows taken from here may have no value in them yet. For sources other than Integer and Real a
// caller should ask constantText, since the text field is filled only for the source Text.
std::span<const HostConstantRow> hostConstantTable() { return kConstants; }

// Works out a string constant at the moment of the call, purely from the row and the context, and
// returns a copy that does not depend on either afterwards. With the main file name
// "/scripts/report.pas" the path is "/scripts/", the name "report.pas", the extension ".pas", the
// INI name "/scripts/report.ini" and the log name "/scripts/report.log".
std::string constantText(const HostConstantRow& row, const ConstantContext& context) {
  // There is no default case on purpose of checking: a compiler that warns about unhandled
  // enumerators can then point here when ConstantValue grows. A default would silence that warning
  // and give the new source an empty text.
  switch (row.source) {
    case CV::Integer:
    // Numbers have no text form here. registerHostConstants sets both kinds itself and calls this
    // function only for the remaining sources, so the empty result is seen only by a caller that
    // asks for the text of a numeric row.
    case CV::Real: return {};
    // Copied by length, so control characters such as those of stCRLF come through unchanged.
    case CV::Text: return std::string(row.text);
    case CV::ConfigFile: return context.configFile;
    // This name has its own field in the context and is not derived from the main file name. The
    // five cases below use mainFileName instead, so scr_Filename and scr_Name can refer to
    // different files when the caller fills the two fields differently. Whoever builds the context
    // decides whether they agree.
    case CV::ScriptFileName: return context.scriptFileName;
    // The name is taken as the context gives it; this function does not resolve it against the
    // current folder first. A caller that wants scripts to see an absolute folder has to put an
    // absolute name into mainFileName.
    case CV::ScriptPath: return hostlib::strExtractFilePath(context.mainFileName);
    case CV::ScriptName: return hostlib::strExtractFileName(context.mainFileName);
    case CV::ScriptExt: return hostlib::strExtractFileExt(context.mainFileName);
    // Only a name is formed, by exchanging the extension. Nothing checks that the file exists and
    // nothing creates it, so a script must be ready for a missing INI or log file.
    case CV::ScriptIni: return hostlib::strChangeFileExt(context.mainFileName, ".ini");
    case CV::ScriptLog: return hostlib::strChangeFileExt(context.mainFileName, ".log");
  }
  // Reached only if the source holds a number outside the enumeration, since every enumerator
  // returns above. It gives such a row an empty text and ensures that the function has a result on
  // every path.
  return {};
}

// The order of calls matters on both sides. Plug-ins that bring their own versions of these types
// should have registered them before, because the test only sees what exists at this moment; the
// host functions must come after, because a declaration with an unknown type is refused. Calling
// it a second time on the same compiler adds nothing, as both names are then found.
void registerFallbackTypes(front::TPSPascalCompiler& compiler) {
  // The new name comes first and the type it copies second. Colours then pass as plain integers,
  // which lets rows such as dlgColor, strColorToStr and iniReadColor be declared even when no
  // plug-in has defined the type.
  if (compiler.FindType("TColor") == nullptr) compiler.AddTypeCopyN("TColor", "Integer");
  // Date-times are floating-point numbers throughout the host; the macro clock, for example,
  // returns a double. The alias therefore has to be a floating type: with an integer type the time
  // of day, which is the fractional part, would be lost.
  if (compiler.FindType("TDateTime") == nullptr) compiler.AddTypeCopyN("TDateTime", "Double");
}

// The types named in the declarations must be known to the compiler before this runs. An exception
// from AddFunction is not caught, so rows added earlier stay registered and the caller has to give
// up the compile. DateTimeToStr stands in the table twice, and since only the script's use of a
// name is tested, a script that names it gets both rows added, one after the other.
void registerHostFunctions(script::TPSScript& script) {
  // The row's name serves the filter only; what the compiler receives is the declaration. The two
  // must therefore spell the same identifier. If they differed, the row would be tested under one
  // name and registered under another, and a script using the declared name could find it unknown.
  // Leaving out unused rows also means that a script pays only for the functions it names.
  for (const HostFunctionRow& row : kFunctions)
    if (row.bind != nullptr && script.Names(row.name)) script.AddFunction(row.declaration, row.bind);
}

// Reads the declarations word by word without parsing them. Every identifier is compared,
// including keywords, the routine's own name and its parameters, so the types asked for should
// have names that are not used for anything else, as is the case with TStringList or TColor. The
// function registers nothing and changes nothing, so it can be called before the types exist,
// which is when its answer is useful.
bool namesRoutineUsing(const script::TPSScript& script, std::span<const std::string_view> types) {
  // The lengths are compared first for two reasons. The comparison that follows walks the second
  // word as far as the first one reaches, so a shorter second word would be read past its end. It
  // also keeps a word from matching the beginning of a longer one.
  const auto sameWord = [](std::string_view a, std::string_view b) {
    // Letter case is levelled on both sides because the declarations are not uniform: the
    // netGetIPS row says "Tstrings", and a caller asking for "TStrings" must still find it. The
    // cast to unsigned char is required, since toupper is undefined for negative values, which a
    // plain char may hold.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
  };
  // The underscore belongs to a word, as it does in Pascal identifiers. "delimited_text" in the
  // strParse row is thus one word; without this rule it would fall apart into "delimited" and
  // "text", and either piece could match a type by accident.
  const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  for (const HostFunctionRow& row : kFunctions) {
    // This must stay the same condition as in registerHostFunctions. If it were looser, types
    // would be reported as needed for rows that are never added; if it were stricter, a needed
    // type could be missed and the declaration that uses it would be refused.
    if (row.bind == nullptr || !script.Names(row.name)) continue;
    const std::string_view text = row.declaration;
    // The loop header does not advance the index, because the body does so on both ways through:
    // by one at a separator, or past a whole word. Each pass therefore moves forward and the scan
    // ends at the end of the declaration. Adding an increment to the header would skip characters.
    for (std::size_t i = 0; i < text.size();) {
      if (!isWordChar(text[i])) {
        ++i;
        continue;
      }
      // Remembers where the word begins, so that the word can be cut out once its end is known. In
      // "function dlgColor(const Title : String) : TColor;" the first word runs from 0 to 8, the
      // space at 8 is skipped, and the next word runs from 9 to 17, where the parenthesis stops
      // it.
      const std::size_t start = i;
      while (i < text.size() && isWordChar(text[i])) ++i;
      // A view into the table's own text, so going through more than two hundred declarations
      // allocates no memory. The index already stands on the first character behind the word,
      // which makes the difference its length.
      const std::string_view word = text.substr(start, i - start);
      // Whole words are compared, so a search for "TStrings" is not answered by "TStringList", and
      // one for "String" is not answered by either. The first match settles the question, and the
      // remaining rows are not looked at.
      if (std::any_of(types.begin(), types.end(), [&](std::string_view type) { return sameWord(word, type); }))
        return true;
    }
  }
  // Also the answer for an empty list of types, and for a script that names no host function at
  // all.
  return false;
}

// Each constant is created first and given its value afterwards, so both calls have to stay
// together in the loop. The context has to be complete before this is called, because the strings
// are worked out here and are not updated later: a main file name that changes afterwards does not
// reach the script's constants.
void registerHostConstants(script::TPSScript& script, const ConstantContext& context) {
  front::TPSPascalCompiler& compiler = script.Comp();
  for (const HostConstantRow& row : kConstants) {
    // Skipping unused names also saves deriving their texts, as constantText is called only for
    // the constants that are really registered.
    if (!script.Names(row.name)) continue;
    // The type name in the row and the setter chosen below must fit together. The row helpers take
    // care of this by setting type and source as a pair; a row written by hand, such as math_PI
    // with "Extended" and Real, has to get it right itself. The returned constant is only filled
    // in here and not freed.
    front::TPSConstant* constant = compiler.AddConstantN(row.name, row.typeName);
    switch (row.source) {
      case CV::Integer: constant->SetInt(row.integer); break;
      // The number is kept as a double in the table and handed on from there, so the script's
      // Extended constant is no more precise than a double. For the digits given in the table that
      // is enough.
      case CV::Real: constant->SetExtended(row.real); break;
      // Covers the eight sources that give text, from Text to ScriptLog. A source added for
      // another kind of value would land here too and be stored as a string, so it needs its own
      // case above.
      default: constant->SetString(constantText(row, context)); break;
    }
  }
}

}  // namespace ostrel::host
