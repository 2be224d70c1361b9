// The compile-time side of the string list and stream bindings: declarations, in registration
// order, as scripts are checked against them.
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "DeclarationText.h"

#include "ostrel/bindings/ClassesImport.h"
#include "ostrel/front/CompileTimeClasses.h"
#include "ostrel/front/Compiler.h"
#include "ostrel/front/CompilerException.h"

namespace ostrel::bindings {

namespace {

using front::TPSCompileTimeClass;
using front::TPSPascalCompiler;
using front::TPSPropertyAccess;

// One property row of an addClass call. The views point at string literals, so a row can be passed
// around without owning any text.
struct Property {
  std::string_view name;
  // Blank-separated type names. "Integer" is a plain property, "string Integer" is a string
  // reached through an Integer index, as in Strings[0], and "string string" is indexed by a
  // string, as in Values['key'].
  std::string_view types;  // the property type, then the index types
  TPSPropertyAccess access;
};

constexpr TPSPropertyAccess RW = TPSPropertyAccess::ReadWrite;
constexpr TPSPropertyAccess RO = TPSPropertyAccess::ReadOnly;

// A declaration the registration refuses is a fault of this table, not of the script.
void check(bool ok, std::string_view what) {
  // The message string is built only on failure. The exception leaves the whole registration at
  // that point, so nothing after the refused row gets declared.
  if (!ok) throw front::EPSCompilerException("Unable to register " + std::string(what));
}

// Declares a class, then its methods, then its properties, and returns it so that the caller can
// add members that depend on an option. The class exists before its members are read, which lets a
// member name its own class, as TComponent.FindComponent does. Each refused step ends in check.
TPSCompileTimeClass& addClass(TPSPascalCompiler& c, std::string_view parent, std::string_view name,
                              std::initializer_list<std::string_view> methods,
                              std::initializer_list<Property> properties = {}) {
  // An empty parent name means a root class, such as TObject. Any other parent is looked up by
  // name, so its own addClass call has to come earlier.
  TPSCompileTimeClass* p = parent.empty() ? nullptr : c.FindClass(parent);
  TPSCompileTimeClass* cls = c.AddClassN(p, name);
  // Has to stay ahead of the loops, which dereference cls.
  check(cls != nullptr, name);
  // The full header text doubles as the error name, so a refused method shows up in the message
  // exactly as it is written in the table.
  for (std::string_view m : methods) check(cls->RegisterMethod(m), m);
  for (const Property& p : properties) check(cls->RegisterProperty(p.name, p.types, p.access), p.name);
  return *cls;
}

// A type name and the Pascal text of its declaration, in the form AddTypeS takes. ClassesNames
// reads the same rows to find the enumerated values, so a new row reaches both places.
struct TypeRow {
  std::string_view name;
  std::string_view declaration;
};

// Declared before the classes.
constexpr TypeRow kBasicTypes[] = {
    {"TComponentStateE",
     "(csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups, "
     "csFreeNotification, csInline, csDesignInstance)"},
    {"TComponentState", "set of TComponentStateE"},
    {"TRect", "record Left, Top, Right, Bottom: Integer; end;"},
};

// Declared after TObject, which the event types name.
constexpr TypeRow kTypes[] = {
    {"TAlignment", "(taLeftJustify, taRightJustify, taCenter)"},
    {"THelpEvent", "function (Command: Word; Data: LongInt; var CallHelp: Boolean): Boolean"},
    {"TGetStrProc", "procedure(const S: string)"},
    {"TDuplicates", "(dupIgnore, dupAccept, dupError)"},
    {"TOperation", "(opInsert, opRemove)"},
    {"THandle", "LongInt"},
    {"TNotifyEvent", "procedure (Sender: TObject)"},
};

struct ConstantRow {
  std::string_view name;
  int64_t value;
  // Left out in most rows, which makes them Integer constants. When true, value is narrowed to a
  // single char and should stay within character codes.
  bool isChar = false;  // a Char of that code, else an Integer
};

// The to... constants are Chars because TParser.Token and the parameter of CheckToken are Chars,
// so a script can compare them directly. They are declared even when streams, and TParser with
// them, are turned off.
constexpr ConstantRow kConstants[] = {
    {"soFromBeginning", 0}, {"soFromCurrent", 1}, {"soFromEnd", 2},
    {"toEOF", 0, true},     {"toSymbol", 1, true}, {"toString", 2, true}, {"ToInteger", 3, true}, {"toFloat", 4, true},
    {"fmCreate", 65535},  // 65535, not a bit flag.
    {"fmOpenRead", 0},      {"fmOpenWrite", 1},     {"fmOpenReadWrite", 2},
    {"fmShareCompat", 0},   {"fmShareExclusive", 16}, {"fmShareDenyWrite", 32}, {"fmShareDenyRead", 48},
    {"fmShareDenyNone", 64},
    {"SecsPerDay", 86400},  {"MSecPerDay", 86400000}, {"DateDelta", 693594},
};

// The classes, each declared by its own addClass below.
constexpr std::string_view kClassNames[] = {
    "TObject",      "TPersistent",  "TComponent",       "Exception",      "TStream",       "TStrings",
    "TStringList",  "TBits",        "TCollectionItem",  "TCollection",    "TOwnedCollection", "THandleStream",
    "TFileStream",  "TStringStream", "TCustomMemoryStream", "TMemoryStream", "TResourceStream", "TParser",
};

// Declared ahead because RegisterClassesCompileTime calls it halfway through, while its body
// follows in the reopened unnamed namespace.
void registerStreamClasses(TPSPascalCompiler& c);

}  // namespace

// Builds the list on the first call and keeps it for the life of the program, so the returned span
// stays valid. It takes no options: the stream classes are listed even for a compiler registered
// without them. Class names come from kClassNames, so a class added with addClass needs an entry
// there too.
std::span<const std::string_view> ClassesNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all(std::begin(kClassNames), std::end(kClassNames));
    const auto add = [&all](std::string_view name) { all.push_back(name); };
    // The two tables have different lengths (3 and 7 rows) and so different array types; the
    // explicit spans give the loop one common element type.
    for (const std::span<const TypeRow> types : {std::span<const TypeRow>(kBasicTypes), std::span<const TypeRow>(kTypes)}) {
      for (const TypeRow& type : types) {
        add(type.name);
        // For TDuplicates this adds dupIgnore, dupAccept and dupError after the type name itself.
        forEachEnumValue(type.declaration, add);
      }
    }
    for (const ConstantRow& constant : kConstants) add(constant.name);
    // Added by hand because it is a routine and stands in no table. The raise helper is left out,
    // since a script cannot write its name.
    add("ExceptObject");
    return all;
  }();
  return names;
}

// The order of the calls matters, because declarations refer to earlier ones by name: basic types,
// the root classes, the types and constants, TStream, the string lists, the other streams, and the
// collections last.
void RegisterClassesCompileTime(TPSPascalCompiler& c, const ClassesImportOptions& options) {
  // The basic part: always there.
  for (const TypeRow& type : kBasicTypes) check(c.AddTypeS(type.name, type.declaration) != nullptr, type.name);
  addClass(c, "", "TObject", {"constructor Create", "procedure Free"});
  addClass(c, "TObject", "TPersistent", {"procedure Assign(Source: TPersistent)"});
  addClass(c, "TPersistent", "TComponent",
           {"function FindComponent(AName: string): TComponent", "constructor Create(AOwner: TComponent); virtual",
            "procedure DestroyComponents", "procedure Destroying", "procedure FreeNotification(AComponent: TComponent)",
            "procedure InsertComponent(AComponent: TComponent)", "procedure RemoveComponent(AComponent: TComponent)"},
           {{"Owner", "TComponent", RW},
            {"Components", "TComponent Integer", RO},
            {"ComponentCount", "Integer", RO},
            {"ComponentIndex", "Integer", RW},
            {"ComponentState", "Byte", RO},
            {"DesignInfo", "LongInt", RW},
            {"Name", "string", RW},
            {"Tag", "LongInt", RW}});

  // Exceptions in Delphi form: `raise Exception.Create(...)`, `on E: Exception do E.Message`.
  // ExceptObject gives the object an except part handles (an Exception holding the error's text
  // for errors that were not raised as objects); the compiler's `raise X` calls !RAISEOBJECT.
  addClass(c, "TObject", "Exception", {"constructor Create(const Msg: string)", "constructor CreateFmt(const Msg: string; const Args: array of const)"},
         {{"Message", "string", RW}});
  c.AddDelphiFunction("function ExceptObject: TObject;");
  // The header is declared with an ordinary identifier and renamed afterwards. "!" cannot be part
  // of a Pascal identifier, so the new name cannot clash with one a script declares.
  c.AddDelphiFunction("procedure RaiseObject(E: TObject);")->Name.Set("!RAISEOBJECT");

  // Has to come before TStringList, whose properties use TDuplicates and TNotifyEvent, and before
  // TResourceStream, whose constructors take a THandle.
  for (const TypeRow& type : kTypes) check(c.AddTypeS(type.name, type.declaration) != nullptr, type.name);
  for (const ConstantRow& constant : kConstants) {
    if (constant.isChar) {
      const char value = static_cast<char>(constant.value);
      // The explicit length of 1 matters for toEOF: its code is 0, and a view made from a C string
      // would be empty there.
      c.AddConstantN(constant.name, "Char")->SetString(std::string_view(&value, 1));
    } else {
      c.AddConstantN(constant.name, "Integer")->SetInt(constant.value);
    }
  }

  // Only the base class is declared here, ahead of TStrings, because the stream methods of
  // TStrings take a TStream parameter.
  if (options.EnableStreams) {
    addClass(c, "TObject", "TStream",
             {"function Read(Buffer: string; Count: LongInt): LongInt",
              "function Write(Buffer: string; Count: LongInt): LongInt",
              "function Seek(Offset: LongInt; Origin: Word): LongInt",
              "procedure ReadBuffer(Buffer: string; Count: LongInt)",
              "procedure WriteBuffer(Buffer: string; Count: LongInt)",
              "function CopyFrom(Source: TStream; Count: Integer): LongInt"},
             {{"Position", "LongInt", RW}, {"Size", "LongInt", RW}});
  }

  // The reference is kept for the additions below: the stream methods, which depend on the
  // options, and the default property.
  TPSCompileTimeClass& strings = addClass(
      c, "TPersistent", "TStrings",
      {"function Add(S: string): Integer", "procedure Append(S: string)", "procedure AddStrings(Strings: TStrings)",
       "procedure Clear", "procedure Delete(Index: Integer)", "function IndexOf(const S: string): Integer",
       "procedure Insert(Index: Integer; S: string)", "procedure LoadFromFile(FileName: string)",
       "procedure SaveToFile(FileName: string)", "procedure BeginUpdate", "procedure EndUpdate",
       "function Equals(Strings: TStrings): Boolean", "procedure Exchange(Index1, Index2: Integer)",
       "function IndexOfName(Name: string): Integer",
       "procedure Move(CurIndex, NewIndex: Integer)", "procedure SetText(Text: PChar)",
       "function AddObject(S: string; AObject: TObject): Integer", "function GetText: PChar",
       "function IndexOfObject(AObject: TObject): Integer",
       "procedure InsertObject(Index: Integer; S: string; AObject: TObject)"},
      {{"Capacity", "Integer", RW},
       {"Delimiter", "Char", RW},
       {"DelimitedText", "string", RW},
       {"NameValueSeparator", "Char", RW},
       {"QuoteChar", "Char", RW},
       {"Count", "Integer", RO},
       {"Text", "string", RW},
       {"CommaText", "string", RW},
       {"Strings", "string Integer", RW},
       {"Objects", "TObject Integer", RW},
       {"Names", "string Integer", RO},
       {"Values", "string string", RW},
       {"ValueFromIndex", "string Integer", RW}});
  // Without streams there is no TStream type for these two headers to name, so they must follow
  // the same option as the class.
  if (options.EnableStreams) {
    check(strings.RegisterMethod("procedure LoadFromStream(Stream: TStream)"), "LoadFromStream");
    check(strings.RegisterMethod("procedure SaveToStream(Stream: TStream)"), "SaveToStream");
  }
  // Lets a script write List[0] for List.Strings[0]. The property has to be registered already,
  // which the addClass call above has done.
  check(strings.SetDefaultProperty("Strings"), "Strings");

  // No constructor is listed; Create comes down from TObject through TPersistent and TStrings.
  addClass(c, "TStrings", "TStringList", {"function Find(S: string; var Index: Integer): Boolean", "procedure Sort"},
           {{"CaseSensitive", "Boolean", RW},
            {"Duplicates", "TDuplicates", RW},
            {"Sorted", "Boolean", RW},
            {"OnChange", "TNotifyEvent", RW},
            {"OnChanging", "TNotifyEvent", RW}});
  // Bits is not made a default property, so scripts spell it out, as in B.Bits[3].
  addClass(c, "TObject", "TBits", {"function OpenBit: Integer"}, {{"Bits", "Boolean Integer", RW}, {"Size", "Integer", RW}});

  if (options.EnableStreams) registerStreamClasses(c);

  // Declared first without members: TCollection's methods name it.
  addClass(c, "", "TCollectionItem", {});
  // ItemClass (a class reference) is left out: the dialect has no class-reference types.
  addClass(c, "TPersistent", "TCollection",
           {"function Owner: TPersistent", "function Add: TCollectionItem", "procedure BeginUpdate", "procedure Clear",
            "procedure EndUpdate", "function FindItemID(ID: Integer): TCollectionItem",
            "function Insert(Index: Integer): TCollectionItem"},
           {{"Count", "Integer", RO}, {"Items", "TCollectionItem Integer", RW}});
  // Second call for this name, now with the parent and the members. It has to wait for
  // TCollection, which the constructor and the Collection property name, and it relies on
  // AddClassN returning a class for a name already declared, since addClass throws on null.
  addClass(c, "TPersistent", "TCollectionItem", {"constructor Create(Collection: TCollection)"},
           {{"Collection", "TCollection", RW},
            {"ID", "Integer", RO},
            {"Index", "Integer", RW},
            {"DisplayName", "string", RW}});
  addClass(c, "TCollection", "TOwnedCollection", {});
}

namespace {

// Needs TStream, and THandle from kTypes, to be declared already. Inside, each parent comes before
// its descendants: THandleStream before TFileStream, TCustomMemoryStream before TMemoryStream and
// TResourceStream.
void registerStreamClasses(TPSPascalCompiler& c) {
  addClass(c, "TStream", "THandleStream", {"constructor Create(AHandle: Integer)"}, {{"Handle", "Integer", RO}});
  addClass(c, "THandleStream", "TFileStream", {"constructor Create(FileName: string; Mode: Word)"});
  addClass(c, "TStream", "TStringStream", {"constructor Create(AString: string)"});
  addClass(c, "TStream", "TCustomMemoryStream",
           {"procedure SaveToStream(Stream: TStream)", "procedure SaveToFile(FileName: string)"});
  // Adds the loading half; SaveToStream and SaveToFile are inherited from TCustomMemoryStream.
  addClass(c, "TCustomMemoryStream", "TMemoryStream",
           {"procedure Clear", "procedure LoadFromStream(Stream: TStream)", "procedure LoadFromFile(FileName: string)",
            "procedure SetSize(NewSize: LongInt)"});
  addClass(c, "TCustomMemoryStream", "TResourceStream",
           {"constructor Create(Instance: THandle; ResName: string; ResType: PChar)",
            "constructor CreateFromID(Instance: THandle; ResID: Integer; ResType: PChar)"});
  // Not a stream itself, but its constructor and HexToBinary take a TStream, so it is declared
  // only together with the streams.
  addClass(c, "TObject", "TParser",
           {"constructor Create(Stream: TStream)", "procedure CheckToken(T: Char)", "procedure CheckTokenSymbol(S: string)",
            "procedure Error(Ident: Integer)", "procedure ErrorStr(Message: string)", "procedure HexToBinary(Stream: TStream)",
            "function NextToken: Char", "function SourcePos: LongInt", "function TokenComponentIdent: string",
            "function TokenFloat: Extended", "function TokenInt: LongInt", "function TokenString: string",
            "function TokenSymbolIs(S: string): Boolean"},
           {{"SourceLine", "Integer", RO}, {"Token", "Char", RO}});
}

}  // namespace

}  // namespace ostrel::bindings
