// The predefined unit: the types, routines, constants and interfaces every compile starts with,
// before the host's own registrations.
//
// The order is part of the container format: ___Pointer is numbered first (type 0: the executor
// relies on a pointer type), and once !NotificationVariant is registered every type so far is
// numbered from the last back to the first. So every container's type table starts
// ___Pointer, !NotificationVariant, Variant, PChar, Currency, ... back to Byte.

#include "CompilerInternal.h"

namespace ostrel::front {

namespace {

constexpr vm::Guid kIUnknownGuid{{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr vm::Guid kIDispatchGuid{{0x00, 0x04, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Routines declared without a parameter list take arguments the header syntax cannot say (any
// type); their parameters are added one by one.
void AddParam(TPSRegProc& proc, std::string_view name, TPSParameterMode mode, TPSType* type = nullptr) {
  TPSParameterDecl& p = proc.Decl.Params.emplace_back();
  p.Name.Set(name);
  p.Mode = mode;
  p.Type = type;
  proc.ImportDecl = proc.Decl.ParamModes();
}

void Rename(TPSRegProc& proc, std::string_view name) { proc.Name.Set(name); }

}  // namespace

void TPSPascalCompiler::RegisterPredefined() {
  using vm::TypeCode;
  TPSPredefinedTypes& t = predefined_;
  const auto enumType = [&](std::string_view name, std::uint32_t high) {
    auto* e = static_cast<TPSEnumType*>(RegisterBaseType(name, btEnum));
    e->HighValue = high;
    return e;
  };
  const auto link = [&](std::string_view name, TPSType* target) {
    const TPSName n(name);
    auto* l = NewType<TPSTypeLink>(&n);
    l->LinkTypeNo = target;
    return l;
  };

  t.Byte = RegisterBaseType("Byte", vm::tcU8);
  t.Boolean = RegisterTypeS("Boolean", "(False, True)", true);
  enumType("LongBool", 0x7FFFFFFF);
  enumType("WordBool", 0xFFFF);
  enumType("ByteBool", 255);
  t.Char = RegisterBaseType("Char", vm::tcChar);
  t.WideChar = RegisterBaseType("WideChar", vm::tcWideChar);
  t.WideString = RegisterBaseType("WideString", vm::tcWideString);
  t.UnicodeString = RegisterBaseType("UnicodeString", vm::tcUnicodeString);
  t.AnsiString = RegisterBaseType("AnsiString", vm::tcAnsiString);
  t.String = RegisterBaseType("string", vm::tcAnsiString);
  RegisterBaseType("NativeString", vm::tcAnsiString);
  t.AnyString = RegisterBaseType("AnyString", vm::tcAnsiString);
  t.AnyMethod = RegisterBaseType("AnyMethod", vm::tcProcPtr);
  t.ShortInt = RegisterBaseType("ShortInt", vm::tcS8);
  t.Word = RegisterBaseType("Word", vm::tcU16);
  t.SmallInt = RegisterBaseType("SmallInt", vm::tcS16);
  t.LongInt = RegisterBaseType("LongInt", vm::tcS32);
  t.Pointer = RegisterBaseType("___Pointer", vm::tcPointer);
  MarkTypeUsed(t.Pointer);
  t.LongWord = RegisterBaseType("LongWord", vm::tcU32);
  link("Integer", t.LongInt);
  link("Cardinal", t.LongWord);
  RegisterBaseType("tbtString", vm::tcAnsiString);
  t.Int64 = RegisterBaseType("Int64", vm::tcS64);
  t.Single = RegisterBaseType("Single", vm::tcSingle);
  t.Double = RegisterBaseType("Double", vm::tcDouble);
  t.Extended = RegisterBaseType("Extended", vm::tcExtended);
  t.Currency = RegisterBaseType("Currency", vm::tcCurrency);
  t.PChar = RegisterBaseType("PChar", vm::tcPChar);
  t.Variant = RegisterBaseType("Variant", vm::tcVariant);
  t.NotificationVariant = RegisterBaseType("!NotificationVariant", vm::tcNotificationVariant);
  for (std::size_t i = types_.size(); i-- > 0;) MarkTypeUsed(types_[i].get());
  t.VariantArray = RegisterTypeS("TVariantArray", "array of Variant", false);

  Rename(*AddFunction("function Assigned(I: LongInt): Boolean;"), "!ASSIGNED");
  Rename(*AddFunction("procedure _T(Name: tbtString; V: Variant);"), "!NOTIFICATIONVARIANTSET");
  Rename(*AddFunction("function _T(Name: tbtString): Variant;"), "!NOTIFICATIONVARIANTGET");

  AddFunction("function IntToStr(I: Int64): string;");
  AddFunction("function StrToInt(S: string): LongInt;");
  AddFunction("function StrToIntDef(S: string; def: LongInt): LongInt;");
  AddFunction("function Copy(S: AnyString; iFrom, iCount: LongInt): AnyString;");
  AddFunction("function Pos(SubStr, S: AnyString): LongInt;");
  AddFunction("procedure Delete(var S: AnyString; iFrom, iCount: LongInt);");
  AddFunction("procedure Insert(S: AnyString; var s2: AnyString; iPos: LongInt);");

  // The array given to GetArrayLength is passed by reference, as SetArrayLength's is: the executor
  // reads the array's own block, not a copy.
  AddParam(*AddFunction("function GetArrayLength: Integer;"), "arr", TPSParameterMode::pmInOut);
  TPSRegProc& setArrayLength = *AddFunction("procedure SetArrayLength;");
  AddParam(setArrayLength, "arr", TPSParameterMode::pmInOut);
  AddParam(setArrayLength, "count", TPSParameterMode::pmIn, t.LongInt);

  AddFunction("function StrGet(var S: string; I: Integer): Char;");
  AddFunction("function StrGet2(S: string; I: Integer): Char;");
  AddFunction("procedure StrSet(C: Char; I: Integer; var S: string);");
  AddFunction("function WStrGet(var S: AnyString; I: Integer): WideChar;");
  AddFunction("procedure WStrSet(C: AnyString; I: Integer; var S: AnyString);");
  AddDelphiFunction("function VarArrayGet(var S: Variant; I: Integer): Variant;");
  AddDelphiFunction("procedure VarArraySet(C: Variant; I: Integer; var S: Variant);");

  AddFunction("function AnsiUpperCase(S: string): string;");
  AddFunction("function AnsiLowerCase(S: string): string;");
  AddFunction("function UpperCase(S: AnyString): AnyString;");
  AddFunction("function LowerCase(S: AnyString): AnyString;");
  AddFunction("function Trim(S: AnyString): AnyString;");
  AddFunction("function PadL(S: AnyString; I: LongInt): AnyString;");
  AddFunction("function PadR(S: AnyString; I: LongInt): AnyString;");
  AddFunction("function PadZ(S: AnyString; I: LongInt): AnyString;");
  AddFunction("function Replicate(C: Char; I: LongInt): string;");
  AddFunction("function StringOfChar(C: Char; I: LongInt): string;");

  AddParam(*AddFunction("function Length: Integer;"), "s", TPSParameterMode::pmIn);
  TPSRegProc& setLength = *AddFunction("procedure SetLength;");
  AddParam(setLength, "s", TPSParameterMode::pmInOut);
  AddParam(setLength, "NewLength", TPSParameterMode::pmIn, t.LongInt);
  AddParam(*AddFunction("function Low: Int64;"), "x", TPSParameterMode::pmIn);
  AddParam(*AddFunction("function High: Int64;"), "x", TPSParameterMode::pmIn);
  AddParam(*AddFunction("procedure Dec;"), "x", TPSParameterMode::pmInOut);
  AddParam(*AddFunction("procedure Inc;"), "x", TPSParameterMode::pmInOut);
  // Include and Exclude change a set variable by one element: (var s; x).
  for (const char* header : {"procedure Include;", "procedure Exclude;"}) {
    TPSRegProc& proc = *AddFunction(header);
    AddParam(proc, "s", TPSParameterMode::pmInOut);
    AddParam(proc, "x", TPSParameterMode::pmIn);
  }
  AddParam(*AddFunction("function SizeOf: LongInt;"), "Data", TPSParameterMode::pmIn);

  AddFunction("function Sin(E: Extended): Extended;");
  AddFunction("function Cos(E: Extended): Extended;");
  AddFunction("function Sqrt(E: Extended): Extended;");
  AddFunction("function Round(E: Extended): LongInt;");
  AddFunction("function Trunc(E: Extended): LongInt;");
  AddFunction("function Int(E: Extended): Extended;");
  AddFunction("function Pi: Extended;");
  AddFunction("function Abs(E: Extended): Extended;");
  AddFunction("function StrToFloat(S: string): Extended;");
  AddFunction("function FloatToStr(E: Extended): string;");

  RegisterTypeS("TVarType", "Word", false);
  static constexpr struct {
    const char* name;
    std::uint16_t value;
  } kVarTypes[] = {
      {"varEmpty", 0},     {"varNull", 1},      {"varSmallInt", 2},  {"varInteger", 3},    {"varSingle", 4},
      {"varDouble", 5},    {"varCurrency", 6},  {"varDate", 7},      {"varOleStr", 8},     {"varDispatch", 9},
      {"varError", 10},    {"varBoolean", 11},  {"varVariant", 12},  {"varUnknown", 13},   {"varShortInt", 16},
      {"varByte", 17},     {"varWord", 18},     {"varLongWord", 19}, {"varInt64", 20},     {"varString", 256},
      {"varTypeMask", 4095}, {"varArray", 8192}, {"varByRef", 0x4000},
  };
  for (const auto& c : kVarTypes) NewConstant(c.name, t.Word, kNoSourcePos)->Value.Int = c.value;

  AddDelphiFunction("function Unassigned: Variant;");
  AddDelphiFunction("function VarIsEmpty(const V: Variant): Boolean;");
  AddDelphiFunction("function Null: Variant;");
  AddDelphiFunction("function VarIsNull(const V: Variant): Boolean;");
  AddDelphiFunction("function VarType(const V: Variant): TVarType;");

  // The executor's error codes, in their order.
  AddTypeS("TIFException",
           "(ErNoError, erCannotImport, erInvalidType, ErInternalError, erInvalidHeader, erInvalidOpcode, "
           "erInvalidOpcodeParameter, erNoMainProc, erOutOfGlobalVarsRange, erOutOfProcRange, ErOutOfRange, "
           "erOutOfStackRange, ErTypeMismatch, erUnexpectedEof, erVersionError, ErDivideByZero, ErMathError,"
           "erCouldNotCallProc, erOutofRecordRange, erOutOfMemory, erException, erNullPointerException, "
           "erNullVariantError, erInterfaceNotSupported, erCustomError)");
  AddFunction("procedure RaiseLastException;");
  AddFunction("procedure RaiseException(Ex: TIFException; Param: string);");
  AddFunction("function ExceptionType: TIFException;");
  AddFunction("function ExceptionParam: string;");
  AddFunction("function ExceptionProc: Cardinal;");
  AddFunction("function ExceptionPos: Cardinal;");
  AddFunction("function ExceptionToString(er: TIFException; Param: string): string;");

  // The everyday run-time library of Delphi programs. A host or plug-in that declares one of
  // these names later keeps its own declaration (later ones are found first).
  AddFunction("function TrimLeft(S: AnyString): AnyString;");
  AddFunction("function TrimRight(S: AnyString): AnyString;");
  AddFunction("function UpCase(C: Char): Char;");
  AddFunction("function CompareStr(S1, S2: string): LongInt;");
  AddFunction("function CompareText(S1, S2: string): LongInt;");
  AddFunction("function SameText(S1, S2: string): Boolean;");
  AddFunction("function QuotedStr(S: string): string;");
  AddTypeS("TReplaceFlag", "(rfReplaceAll, rfIgnoreCase)");
  AddTypeS("TReplaceFlags", "set of TReplaceFlag");
  AddDelphiFunction("function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string;");
  AddDelphiFunction("function Format(const Fmt: string; const Args: array of const): string;");
  AddFunction("function FormatFloat(Fmt: string; Value: Extended): string;");
  // IntToHex sees its argument's own width: a negative Integer gives 8 digits, an Int64 16.
  TPSRegProc& intToHex = *AddFunction("function IntToHex: string;");
  AddParam(intToHex, "Value", TPSParameterMode::pmIn);
  AddParam(intToHex, "Digits", TPSParameterMode::pmIn, t.LongInt);
  AddFunction("function BoolToStr(B: Boolean; UseBoolStrs: Boolean): string;");
  AddFunction("function Odd(X: Int64): Boolean;");
  AddDelphiFunction("function Max(const A, B: Variant): Variant;");
  AddDelphiFunction("function Min(const A, B: Variant): Variant;");
  AddFunction("function Power(Base, Exponent: Extended): Extended;");
  AddFunction("function Exp(X: Extended): Extended;");
  AddFunction("function Ln(X: Extended): Extended;");
  AddFunction("function Frac(X: Extended): Extended;");
  AddFunction("function Ceil(X: Extended): LongInt;");
  AddFunction("function Floor(X: Extended): LongInt;");
  NewConstant("MaxInt", t.LongInt, kNoSourcePos)->Value.Int = 2147483647;
  AddFunction("function IncludeTrailingPathDelimiter(S: string): string;");
  AddFunction("function FileExists(FileName: string): Boolean;");
  AddFunction("function DirectoryExists(Directory: string): Boolean;");

  AddFunction("function StrToInt64(S: string): Int64;");
  AddFunction("function Int64ToStr(I: Int64): string;");
  AddFunction("function StrToInt64Def(S: string; def: Int64): Int64;");

  TPSInterface* unknown = AddInterface(nullptr, kIUnknownGuid, "IUnknown");
  TPSInterface* iinterface = AddInterface(nullptr, kIUnknownGuid, "IInterface");
  for (int i = 0; i < 3; ++i) {  // QueryInterface, AddRef, Release
    unknown->RegisterDummyMethod();
    iinterface->RegisterDummyMethod();
  }
  TPSInterface* dispatch = AddInterface(unknown, kIDispatchGuid, "IDispatch");
  for (int i = 0; i < 4; ++i) dispatch->RegisterDummyMethod();  // GetTypeInfoCount .. Invoke
  dispatch->Type().ExportName = true;
  AddDelphiFunction(
      "function IdispatchInvoke(Self: IDispatch; PropertySet: Boolean; const Name: string; Par: array of Variant): "
      "Variant;");
}

}  // namespace ostrel::front
