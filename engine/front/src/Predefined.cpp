// The predefined unit: the types, routines, constants and interfaces every compile starts with,
// before the host's own registrations.
//
// The order is part of the container format: ___Pointer is numbered first (type 0: the executor
// relies on a pointer type), and once !NotificationVariant is registered every type so far is
// numbered from the last back to the first. So every container's type table starts
// ___Pointer, !NotificationVariant, Variant, PChar, Currency, ... back to Byte.

#include <cctype>
#include <initializer_list>

#include "CompilerInternal.h"

namespace ostrel::front {

namespace {

constexpr vm::Guid kIUnknownGuid{{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr vm::Guid kIDispatchGuid{{0x00, 0x04, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Routines declared without a parameter list take arguments the header syntax cannot say (any
// type); their parameters are added one by one. Nothing for a routine left undeclared (null).
struct Param {
  std::string_view name;
  TPSParameterMode mode;
  // Left null where an argument of any type is taken, as for the x of Low and High.
  TPSType* type = nullptr;
};

// Appends the parameters in call order and then derives ImportDecl from the finished list.
// WriteOutput puts that text into the container as the external routine's declaration, so
// parameters added later by other means would need it derived again.
void AddParams(TPSRegProc* proc, std::initializer_list<Param> params) {
  if (proc == nullptr) return;
  for (const Param& param : params) {
    TPSParameterDecl& p = proc->Decl.Params.emplace_back();
    p.Name.Set(param.name);
    p.Mode = param.mode;
    p.Type = param.type;
  }
  proc->ImportDecl = proc->Decl.ParamModes();
}

// Gives a routine a name that its header could not spell. The names set here start with "!", which
// no Pascal identifier can, so a script cannot call these routines by name or declare one that
// clashes.
void Rename(TPSRegProc& proc, std::string_view name) { proc.Name.Set(name); }

// The name a routine declaration declares: the word after "function" or "procedure".
std::string_view DeclaredName(std::string_view declaration) {
  // The header needs a space after its first word; without one, substr below would throw.
  // "function Pi: Extended;" starts at the P and stops at the colon, giving "Pi"; "procedure Dec;"
  // stops at the semicolon.
  std::size_t start = declaration.find(' ');
  while (start < declaration.size() && declaration[start] == ' ') ++start;
  std::size_t end = start;
  // The cast is needed because isalnum is undefined for negative char values.
  while (end < declaration.size() && (std::isalnum(static_cast<unsigned char>(declaration[end])) != 0 ||
                                      declaration[end] == '_'))
    ++end;
  return declaration.substr(start, end - start);
}

}  // namespace

// Without a host callback every name counts as one the text can use. An answer of false leaves the
// routine or constant undeclared, so a callback has to say true when it cannot tell.
bool TPSPascalCompiler::TextCanName(std::string_view identifier) { return !OnCanName || OnCanName(*this, identifier); }

// Null means the routine was left out. AddParams accepts that, but Rename takes a reference, so it
// is used only on the results of AddFunction.
TPSRegProc* TPSPascalCompiler::RegisterPredefinedProc(std::string_view declaration, ParamStyle style) {
  return TextCanName(DeclaredName(declaration)) ? RegisterProc(declaration, style) : nullptr;
}

// Fills predefined_ and declares everything in an order that matters twice: for the type numbers,
// and because a header can only name types registered before it.
void TPSPascalCompiler::RegisterPredefined() {
  using vm::TypeCode;
  TPSPredefinedTypes& t = predefined_;
  // An enumeration without element names, known just by its highest ordinal: 65535 for WordBool,
  // 255 for ByteBool. The cast relies on btEnum producing a TPSEnumType.
  const auto enumType = [&](std::string_view name, std::uint32_t high) {
    auto* e = static_cast<TPSEnumType*>(RegisterBaseType(name, btEnum));
    e->HighValue = high;
    return e;
  };
  // An alias of an existing type. MarkTypeUsed resolves it to its target, so Integer and LongInt
  // share one number and one container entry.
  const auto link = [&](std::string_view name, TPSType* target) {
    const TPSName n(name);
    auto* l = NewType<TPSTypeLink>(&n);
    l->LinkTypeNo = target;
    return l;
  };

  // Adding, removing or moving a base type from here to !NotificationVariant shifts the numbers of
  // the types registered before it, since numbering runs backwards.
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
  // The string types share one run-time code with AnsiString but are registered separately, unlike
  // Integer and Cardinal, which are links.
  t.String = RegisterBaseType("string", vm::tcAnsiString);
  RegisterBaseType("NativeString", vm::tcAnsiString);
  t.AnyString = RegisterBaseType("AnyString", vm::tcAnsiString);
  // MarkTypeUsed and ContainerTypeOf treat a type with this code as a TPSProceduralType and read
  // its Decl, so the registered object must be of that class.
  t.AnyMethod = RegisterBaseType("AnyMethod", vm::tcProcPtr);
  t.ShortInt = RegisterBaseType("ShortInt", vm::tcS8);
  t.Word = RegisterBaseType("Word", vm::tcU16);
  t.SmallInt = RegisterBaseType("SmallInt", vm::tcS16);
  t.LongInt = RegisterBaseType("LongInt", vm::tcS32);
  t.Pointer = RegisterBaseType("___Pointer", vm::tcPointer);
  // Marked at once to take number 0; the loop below then passes over it. WriteOutput also relies
  // on a pointer type being in the table for variables saved as pointers.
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
  // Counts down to index 0 without the unsigned index wrapping. A link met on the way numbers its
  // target early: after Int64 (8) and tbtString (9), Cardinal gives LongWord 10 and Integer gives
  // LongInt 11, before SmallInt gets 12.
  for (std::size_t i = types_.size(); i-- > 0;) MarkTypeUsed(types_[i].get());
  // Registered after the loop, so it stays out of the fixed start of the table and gets a number
  // only once something marks it used.
  t.VariantArray = RegisterTypeS("TVariantArray", "array of Variant", false);

  // The routines below that the compiler calls by itself (for Assigned, string and variant
  // indexes, sets, array lengths, for-in loops, raise, dispatch calls) are always declared; every
  // other routine and constant only for a text that can name it.
  const auto routine = [this](std::string_view header) { return RegisterPredefinedProc(header, ParamStyle::Simple); };
  // For headers in the other parameter style; those with const parameters are all declared this
  // way or through AddDelphiFunction.
  const auto delphiRoutine = [this](std::string_view declaration) {
    return RegisterPredefinedProc(declaration, ParamStyle::Registered);
  };
  // Stores the value as an integer, so `type` must be an integer type. The constant has no place
  // in any source text.
  const auto constant = [this](std::string_view name, TPSType* type, std::int64_t value) {
    if (TextCanName(name)) NewConstant(name, type, kNoSourcePos)->Value.Int = value;
  };

  // These three are declared under a plain name, as the header parser requires, and renamed at
  // once. That also keeps the two _T routines apart: the first has lost the name before the second
  // is declared.
  Rename(*AddFunction("function Assigned(I: LongInt): Boolean;"), "!ASSIGNED");
  Rename(*AddFunction("procedure _T(Name: tbtString; V: Variant);"), "!NOTIFICATIONVARIANTSET");
  Rename(*AddFunction("function _T(Name: tbtString): Variant;"), "!NOTIFICATIONVARIANTGET");

  routine("function IntToStr(I: Int64): string;");
  routine("function StrToInt(S: string): LongInt;");
  routine("function StrToIntDef(S: string; def: LongInt): LongInt;");
  routine("function Copy(S: AnyString; iFrom, iCount: LongInt): AnyString;");
  routine("function Pos(SubStr, S: AnyString): LongInt;");
  routine("procedure Delete(var S: AnyString; iFrom, iCount: LongInt);");
  routine("procedure Insert(S: AnyString; var s2: AnyString; iPos: LongInt);");

  // The array given to GetArrayLength is passed by reference, as SetArrayLength's is: the executor
  // reads the array's own block, not a copy.
  AddParams(routine("function GetArrayLength: Integer;"), {{"arr", TPSParameterMode::pmInOut}});
  AddParams(AddFunction("procedure SetArrayLength;"),
            {{"arr", TPSParameterMode::pmInOut}, {"count", TPSParameterMode::pmIn, t.LongInt}});

  // StrGet takes the string by reference and so needs a variable; StrGet2 takes it by value and
  // also serves strings that are not variables, such as a function's result.
  AddFunction("function StrGet(var S: string; I: Integer): Char;");
  AddFunction("function StrGet2(S: string; I: Integer): Char;");
  // The setters take the new value first, then the index, and last the string they change, by
  // reference. A call made by the compiler has to pass its arguments in this order.
  AddFunction("procedure StrSet(C: Char; I: Integer; var S: string);");
  AddFunction("function WStrGet(var S: AnyString; I: Integer): WideChar;");
  AddFunction("procedure WStrSet(C: AnyString; I: Integer; var S: AnyString);");
  AddDelphiFunction("function VarArrayGet(var S: Variant; I: Integer): Variant;");
  AddDelphiFunction("procedure VarArraySet(C: Variant; I: Integer; var S: Variant);");

  routine("function AnsiUpperCase(S: string): string;");
  routine("function AnsiLowerCase(S: string): string;");
  routine("function UpperCase(S: AnyString): AnyString;");
  routine("function LowerCase(S: AnyString): AnyString;");
  routine("function Trim(S: AnyString): AnyString;");
  routine("function PadL(S: AnyString; I: LongInt): AnyString;");
  routine("function PadR(S: AnyString; I: LongInt): AnyString;");
  routine("function PadZ(S: AnyString; I: LongInt): AnyString;");
  routine("function Replicate(C: Char; I: LongInt): string;");
  routine("function StringOfChar(C: Char; I: LongInt): string;");

  AddParams(AddFunction("function Length: Integer;"), {{"s", TPSParameterMode::pmIn}});
  // When the text cannot name SetLength, routine returns null and AddParams does nothing.
  AddParams(routine("procedure SetLength;"),
            {{"s", TPSParameterMode::pmInOut}, {"NewLength", TPSParameterMode::pmIn, t.LongInt}});
  // An Int64 result can hold the bounds of both LongInt and LongWord, such as -2147483648 and
  // 4294967295.
  AddParams(routine("function Low: Int64;"), {{"x", TPSParameterMode::pmIn}});
  AddParams(routine("function High: Int64;"), {{"x", TPSParameterMode::pmIn}});
  // By reference, as both write the changed value back to the variable.
  AddParams(routine("procedure Dec;"), {{"x", TPSParameterMode::pmInOut}});
  AddParams(routine("procedure Inc;"), {{"x", TPSParameterMode::pmInOut}});
  // Include and Exclude change a set variable by one element: (var s; x).
  AddParams(AddFunction("procedure Include;"), {{"s", TPSParameterMode::pmInOut}, {"x", TPSParameterMode::pmIn}});
  // Declared on demand, unlike Include, which the compiler also calls by itself for sets.
  AddParams(routine("procedure Exclude;"), {{"s", TPSParameterMode::pmInOut}, {"x", TPSParameterMode::pmIn}});
  AddParams(routine("function SizeOf: LongInt;"), {{"Data", TPSParameterMode::pmIn}});

  routine("function Sin(E: Extended): Extended;");
  routine("function Cos(E: Extended): Extended;");
  routine("function Sqrt(E: Extended): Extended;");
  routine("function Round(E: Extended): LongInt;");
  routine("function Trunc(E: Extended): LongInt;");
  routine("function Int(E: Extended): Extended;");
  routine("function Pi: Extended;");
  routine("function Abs(E: Extended): Extended;");
  routine("function StrToFloat(S: string): Extended;");
  routine("function FloatToStr(E: Extended): string;");

  // Has to come before the header of VarType, which names it as its result.
  RegisterTypeS("TVarType", "Word", false);
  // varTypeMask separates the element code from the flags: an array of integers is 8192 + 3 =
  // 8195, and 8195 and 4095 combined bitwise give 3 again. The largest value, 0x4000, still fits a
  // Word.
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
  // Typed Word like TVarType, so they compare directly with the result of VarType.
  for (const auto& c : kVarTypes) constant(c.name, t.Word, c.value);

  delphiRoutine("function Unassigned: Variant;");
  delphiRoutine("function VarIsEmpty(const V: Variant): Boolean;");
  delphiRoutine("function Null: Variant;");
  delphiRoutine("function VarIsNull(const V: Variant): Boolean;");
  delphiRoutine("function VarType(const V: Variant): TVarType;");

  // The executor's error codes, in their order.
  AddTypeS("TIFException",
           "(ErNoError, erCannotImport, erInvalidType, ErInternalError, erInvalidHeader, erInvalidOpcode, "
           "erInvalidOpcodeParameter, erNoMainProc, erOutOfGlobalVarsRange, erOutOfProcRange, ErOutOfRange, "
           "erOutOfStackRange, ErTypeMismatch, erUnexpectedEof, erVersionError, ErDivideByZero, ErMathError,"
           "erCouldNotCallProc, erOutofRecordRange, erOutOfMemory, erException, erNullPointerException, "
           "erNullVariantError, erInterfaceNotSupported, erCustomError)");
  AddFunction("procedure RaiseLastException;");
  // Its header names TIFException, so the enumeration above must already be registered.
  routine("procedure RaiseException(Ex: TIFException; Param: string);");
  routine("function ExceptionType: TIFException;");
  routine("function ExceptionParam: string;");
  routine("function ExceptionProc: Cardinal;");
  routine("function ExceptionPos: Cardinal;");
  routine("function ExceptionToString(er: TIFException; Param: string): string;");

  // The everyday run-time library of Delphi programs. A host or plug-in that declares one of
  // these names later keeps its own declaration (later ones are found first).
  routine("function TrimLeft(S: AnyString): AnyString;");
  routine("function TrimRight(S: AnyString): AnyString;");
  routine("function UpCase(C: Char): Char;");
  routine("function CompareStr(S1, S2: string): LongInt;");
  routine("function CompareText(S1, S2: string): LongInt;");
  routine("function SameText(S1, S2: string): Boolean;");
  routine("function QuotedStr(S: string): string;");
  // Registered whether or not the text names them: the set needs its element type first, and the
  // header of StringReplace needs the set.
  AddTypeS("TReplaceFlag", "(rfReplaceAll, rfIgnoreCase)");
  AddTypeS("TReplaceFlags", "set of TReplaceFlag");
  delphiRoutine("function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string;");
  delphiRoutine("function Format(const Fmt: string; const Args: array of const): string;");
  routine("function FormatFloat(Fmt: string; Value: Extended): string;");
  // IntToHex sees its argument's own width: a negative Integer gives 8 digits, an Int64 16.
  AddParams(routine("function IntToHex: string;"),
            {{"Value", TPSParameterMode::pmIn}, {"Digits", TPSParameterMode::pmIn, t.LongInt}});
  routine("function BoolToStr(B: Boolean; UseBoolStrs: Boolean): string;");
  routine("function Odd(X: Int64): Boolean;");
  // Variant parameters let one declaration serve integers, floating-point numbers and other
  // operands alike.
  delphiRoutine("function Max(const A, B: Variant): Variant;");
  delphiRoutine("function Min(const A, B: Variant): Variant;");
  routine("function Power(Base, Exponent: Extended): Extended;");
  routine("function Exp(X: Extended): Extended;");
  routine("function Ln(X: Extended): Extended;");
  routine("function Frac(X: Extended): Extended;");
  routine("function Ceil(X: Extended): LongInt;");
  routine("function Floor(X: Extended): LongInt;");
  // The largest LongInt, which is also the largest Integer, as that is a link to LongInt.
  constant("MaxInt", t.LongInt, 2147483647);
  routine("function IncludeTrailingPathDelimiter(S: string): string;");
  routine("function FileExists(FileName: string): Boolean;");
  routine("function DirectoryExists(Directory: string): Boolean;");

  routine("function StrToInt64(S: string): Int64;");
  routine("function Int64ToStr(I: Int64): string;");
  routine("function StrToInt64Def(S: string; def: Int64): Int64;");

  // IUnknown and IInterface are two separate entries with the same GUID and no parent, so each
  // needs its own three methods below.
  TPSInterface* unknown = AddInterface(nullptr, kIUnknownGuid, "IUnknown");
  TPSInterface* iinterface = AddInterface(nullptr, kIUnknownGuid, "IInterface");
  // The dummies only hold places in the method table: they take slots 0 to 2, so the first method
  // of a descendant gets slot 3.
  for (int i = 0; i < 3; ++i) {  // QueryInterface, AddRef, Release
    unknown->RegisterDummyMethod();
    iinterface->RegisterDummyMethod();
  }
  TPSInterface* dispatch = AddInterface(unknown, kIDispatchGuid, "IDispatch");
  // On top of the three inherited ones these take slots 3 to 6, so an interface derived from
  // IDispatch starts its own methods at slot 7.
  for (int i = 0; i < 4; ++i) dispatch->RegisterDummyMethod();  // GetTypeInfoCount .. Invoke
  // Makes ContainerTypeOf write the type's name into its entry beside the GUID.
  dispatch->Type().ExportName = true;
  // Declared last because its header names IDispatch, and without asking TextCanName, since the
  // compiler itself calls it for dispatch calls.
  AddDelphiFunction(
      "function IdispatchInvoke(Self: IDispatch; PropertySet: Boolean; const Name: string; Par: array of Variant): "
      "Variant;");
}

}  // namespace ostrel::front
