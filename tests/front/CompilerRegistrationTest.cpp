// The host's registration calls: what they create, the exact import declarations, their failures,
// and that they work only while a compile runs.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CompilerTestSupport.h"

namespace ostrel::front {
namespace {

using Strings = std::vector<std::string>;

// Runs `body` inside the predefined unit's registration of a compile of `script`, then `inspect`
// before the compile's lists are freed. Exceptions of `body` are the test's to expect.
CompileResult WithRegistration(const std::function<void(TPSPascalCompiler&)>& body,
                               const std::function<void(TPSPascalCompiler&)>& inspect = {},
                               const char* script = "begin end.") {
  return CompileScript(script, [&](TPSPascalCompiler& c) {
    // `body` goes through the OnUses event because registration calls are refused anywhere else.
    c.OnUses = OnSystem(body);
    // An empty function is not assigned, so tests that pass no `inspect` leave the event as it
    // was.
    if (inspect) c.OnBeforeCleanup = inspect;
  });
}

// Only the compiler's own exception type is turned into text; any other exception passes through
// and fails the test. The marker returned at the end makes a call that wrongly succeeds show up as
// an ordinary text mismatch.
std::string ExceptionText(const std::function<void()>& call) {
  try {
    call();
  } catch (const EPSCompilerException& e) {
    return e.what();
  }
  return "(no exception)";
}

// Builds the four bytes of a number, lowest byte first, as import declarations store it: U32(3) is
// 03 00 00 00. The result is a std::string, so the zero bytes count towards its length.
std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// ---- Outside a compile -------------------------------------------------------------------------------

TEST(Registration, EveryCallRaisesOutsideACompile) {
  TPSPascalCompiler c;
  // Several calls pass a null type or class on purpose. Outside a compile the state must be
  // checked before the arguments, so AddConstant with a null type gives the OnUses message here,
  // and not "Unable to register constant K" as it does inside one.
  const std::vector<std::function<void()>> calls = {
      [&] { c.AddConstantN("K", "Integer"); },
      [&] { c.AddConstant("K", nullptr); },
      [&] { c.AddDelphiFunction("function F: Integer;"); },
      [&] { c.AddFunction("function F: Integer;"); },
      [&] { c.AddType("T", vm::tcU8); },
      [&] { c.AddTypeS("T", "Byte"); },
      [&] { c.AddTypeCopyN("T", "Byte"); },
      [&] { c.AddVariableN("V", "Integer"); },
      [&] { c.AddUsedVariableN("V", "Integer"); },
      [&] { c.AddClassN(nullptr, "TObject"); },
      [&] { c.AddUndefinedClassType("TObject"); },
      [&] { c.AddInterface(nullptr, {}, "IFoo"); },
      [&] { c.AddAttributeType("Doc"); },
  };
  for (int round = 0; round < 2; ++round) {  // before the first compile, and after one
    for (const auto& call : calls) EXPECT_EQ(ExceptionText(call), "This function can only be called from within the OnUses event");
    // Separates the two rounds, and also shows that the refused calls did not spoil the compiler
    // for a normal compile.
    ASSERT_TRUE(c.Compile("begin end."));
  }
}

// The exception must not leave Compile: it ends the compile and turns into an error placed at the
// start of the script.
TEST(Registration, AnEscapingRegistrationErrorBecomesTheCompilesMessage) {
  const CompileResult r = WithRegistration([](TPSPascalCompiler& c) { c.AddDelphiFunction("garbage"); });
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Messages, (Strings{"[Error] (1:1): Unable to register function garbage"}));
}

// Parsing a bad declaration finds errors of its own. These must not stay in the message list once
// the host has handled the exception, or a good script would come with errors that are not its
// own.
TEST(Registration, AFailureTheHostCatchesLeavesNoMessage) {
  const CompileResult r = WithRegistration([](TPSPascalCompiler& c) {
    EXPECT_THROW(c.AddTypeS("Bad", "record end"), EPSCompilerException);
    EXPECT_THROW(c.AddDelphiFunction("function F(x: Nope): Integer;"), EPSCompilerException);
  });
  EXPECT_TRUE(r.Ok);
  // The streamed part is evaluated only when the check fails, that is, when there is at least one
  // message, so front() is valid there.
  EXPECT_TRUE(r.Messages.empty()) << r.Messages.front();
}

// ---- Routines ---------------------------------------------------------------------------------------

TEST(Registration, DelphiFunctionsGetTheirNameAndParameterModes) {
  struct Case {
    const char* declaration;
    const char* name;
    // A std::string built with an explicit length, since the bytes include zeros that would end a
    // C string. The first byte is 1 for a function and 0 for a procedure; then comes one byte per
    // parameter, 1 for `var` and `out`, 0 otherwise. P(var A; out B; C) is therefore 00 01 01 00.
    std::string modes;
  };
  const std::vector<Case> cases = {
      {"function StrLen(const S: string): Integer;", "STRLEN", std::string("\x01\x00", 2)},
      {"procedure P(var A: Integer; out B: string; C: Byte);", "P", std::string("\x00\x01\x01\x00", 4)},
      {"procedure Repaint; virtual;", "REPAINT", std::string("\x00", 1)},
      {"function Now: TDateTime", "NOW", std::string("\x01", 1)},
      {"procedure Sum(A: array of Integer; var B: array of const);", "SUM", std::string("\x00\x00\x01", 3)},
  };
  WithRegistration([&](TPSPascalCompiler& c) {
    // Must come before the loop, because the declaration of Now names TDateTime.
    c.AddTypeCopyN("TDateTime", "Double");
    for (const Case& k : cases) {
      const TPSRegProc* p = c.AddDelphiFunction(k.declaration);
      // Name holds the upper-case form used for lookups, and OriginalName keeps the spelling of
      // the declaration.
      EXPECT_EQ(p->Name.Name, k.name);
      EXPECT_EQ(p->ImportDecl, k.modes) << k.declaration;
      EXPECT_TRUE(p->ExportName);
    }
    const TPSRegProc* strLen = c.FindRegProc("strlen");
    ASSERT_NE(strLen, nullptr);
    EXPECT_EQ(strLen->Name.OriginalName, "StrLen");
    EXPECT_EQ(strLen->Decl.Params[0].Name.OriginalName, "S");
    // Integer and LongInt are one type object, so comparing the pointers is enough.
    EXPECT_EQ(strLen->Decl.Result, c.FindType("LongInt"));
    const TPSRegProc* p = c.FindRegProc("P");
    // `var` and `out` share the byte 1 in the import declaration, but the parsed declaration still
    // tells them apart.
    EXPECT_EQ(p->Decl.Params[0].Mode, TPSParameterMode::pmInOut);
    EXPECT_EQ(p->Decl.Params[1].Mode, TPSParameterMode::pmOut);
    EXPECT_EQ(p->Decl.Params[2].Mode, TPSParameterMode::pmIn);
  });
}

TEST(Registration, OpenArrayParametersGetTheNamedArrayTypes) {
  struct Case {
    const char* element;
    // The name is made from the element's base type. Enumerations and records add their own name,
    // while a class uses its root ancestor, so an array of TStrings gets the type for TObject.
    const char* typeName;
  };
  const std::vector<Case> cases = {
      {"Byte", "!OPENARRAYOFU8"},         {"ShortInt", "!OPENARRAYOFS8"},
      {"Word", "!OPENARRAYOFU16"},        {"SmallInt", "!OPENARRAYOFS16"},
      {"Cardinal", "!OPENARRAYOFU32"},    {"Integer", "!OPENARRAYOFS32"},
      {"Single", "!OPENARRAYOFSINGLE"},   {"Double", "!OPENARRAYOFDOUBLE"},
      {"Extended", "!OPENARRAYOFEXTENDED"}, {"string", "!OPENARRAYOFSTRING"},
      {"PChar", "!OPENARRAYOFPCHAR"},     {"Variant", "!OPENARRAYOFVARIANT"},
      {"Int64", "!OPENARRAYOFS64"},       {"Char", "!OPENARRAYOFCHAR"},
      {"WideString", "!OPENARRAYOFWIDESTRING"}, {"WideChar", "!OPENARRAYOFWIDECHAR"},
      {"UnicodeString", "!OPENARRAYOFUNICODESTRING"}, {"TStrings", "!OPENARRAYOFTOBJECT"},
      {"TRect", "!OPENARRAYOFRECORD_TRECT"}, {"Boolean", "!OPENARRAYOFENUM_BOOLEAN"},
      {"const", "!OPENARRAYOFCONST"},
  };
  WithRegistration([&](TPSPascalCompiler& c) {
    // The inner call registers TObject and hands it over as the parent of TStrings. Both must
    // exist before the loop reaches the TStrings row.
    c.AddClassN(c.AddClassN(nullptr, "TObject"), "TStrings");
    c.AddTypeS("TRect", "record Left, Top, Right, Bottom: Integer; end;");
    for (const Case& k : cases) {
      const std::string decl = std::string("procedure P(A: array of ") + k.element + ");";
      const TPSRegProc* p = c.AddDelphiFunction(decl);
      const TPSType* type = p->Decl.Params[0].Type;
      ASSERT_NE(type, nullptr) << decl;
      EXPECT_EQ(type->Name.Name, k.typeName) << decl;
      EXPECT_EQ(type->BaseType(), vm::tcArray);
      EXPECT_TRUE(type->ExportName);
      // The second use finds the type registered by the first.
      EXPECT_EQ(c.AddDelphiFunction(decl)->Decl.Params[0].Type, type);
    }
    // `array of const` is stored as an array of pointers.
    EXPECT_EQ(ResolveType(static_cast<const TPSArrayType*>(c.FindType("!OPENARRAYOFCONST"))->ElementType),
              c.Predefined().Pointer);
    EXPECT_EQ(ResolveType(static_cast<const TPSArrayType*>(c.FindType("!OPENARRAYOFTOBJECT"))->ElementType),
              &c.FindClass("TObject")->Type());
    // Two of these are known types for which there is no open array type, and the last is no type
    // at all. They all fail with the same message, which quotes the whole declaration.
    for (const char* refused : {"Currency", "TVariantArray", "Nope"}) {
      const std::string decl = std::string("procedure P(A: array of ") + refused + ");";
      EXPECT_EQ(ExceptionText([&] { c.AddDelphiFunction(decl); }), "Unable to register function " + decl);
    }
    // The simple header parser takes no open arrays.
    EXPECT_EQ(ExceptionText([&] { c.AddFunction("procedure P(A: array of Byte);"); }),
              "Unable to register function procedure P(A: array of Byte);");
  });
}

TEST(Registration, AnOpenArrayTypeIsWrittenWithItsName) {
  const CompileResult r = WithRegistration([](TPSPascalCompiler& c) {
    // No script code uses the parameter's type, so it has to be marked as used to be written.
    c.MarkTypeUsed(c.AddDelphiFunction("procedure Sum(A: array of Integer);")->Decl.Params[0].Type);
  });
  ASSERT_TRUE(r.Ok);
  // The predefined types take numbers 0 to 28, so the first type a test adds is 29. The 11 is the
  // number of Integer, the element type.
  EXPECT_EQ(r.Lines("type 29"), (Strings{"type 29 Array 11 export \"!OPENARRAYOFS32\""}));
}

TEST(Registration, MalformedDeclarationsAreRefused) {
  WithRegistration([](TPSPascalCompiler& c) {
    // Each text breaks a different rule: no routine keyword, a missing name, an unknown parameter
    // or result type, a parameter without a type, an unclosed list, a function without a result, a
    // constructor outside a class, and finally an empty text.
    for (const char* decl : {"garbage", "function (x: Integer): Integer;", "function F(x: Nope): Integer;",
                             "function F: Nope;", "procedure P(x);", "procedure P(x: Integer", "function F;",
                             "constructor Create;", "procedure P(a: array Byte);", "procedure 'x';", ""}) {
      EXPECT_EQ(ExceptionText([&] { c.AddDelphiFunction(decl); }), std::string("Unable to register function ") + decl);
    }
  });
}

TEST(Registration, DuplicateRoutinesAreRefusedOnlyWhenAsked) {
  WithRegistration([](TPSPascalCompiler& c) {
    // The predefined unit registers routines too, so the test compares against the count at this
    // point rather than a fixed number.
    const std::size_t before = c.RegProcCount();
    c.AddDelphiFunction("function StrLen(const S: string): Integer;");
    c.AddDelphiFunction("function StrLen(const S: string): Integer;");
    EXPECT_EQ(c.RegProcCount(), before + 2);
    // Duplicates are allowed until this flag is cleared. The comparison ignores case, and the
    // message repeats the spelling of the refused declaration.
    c.AllowDuplicateRegister = false;
    EXPECT_EQ(ExceptionText([&] { c.AddDelphiFunction("function strlen(const S: string): Integer;"); }),
              "Duplicate identifier 'strlen'");
  });
}

TEST(Registration, LookupsFindTheLastEntryOfANameAndFollowRenames) {
  WithRegistration([](TPSPascalCompiler& c) {
    TPSRegProc* first = c.AddDelphiFunction("function Twice(X: Integer): Integer;");
    EXPECT_EQ(c.FindRegProc("twice"), first);
    TPSRegProc* second = c.AddDelphiFunction("function Twice(X: Int64): Int64;");
    // The newer routine hides the older one but does not replace it; `first` turns up again below
    // once `second` is renamed.
    EXPECT_EQ(c.FindRegProc("TWICE"), second);
    // Renamed as soon as it is registered, the way hosts name their compiler-only routines.
    TPSRegProc* hidden = c.AddDelphiFunction("procedure RaiseIt(E: Integer);");
    // The name is changed directly on the entry without telling the compiler, so lookups cannot
    // rely on the name an entry had when it was registered.
    hidden->Name.Set("!RAISEIT");
    EXPECT_EQ(c.FindRegProc("!RaiseIt"), hidden);
    EXPECT_EQ(c.FindRegProc("RaiseIt"), nullptr);
    // Renamed long after: the old name finds what is left of it.
    second->Name.Set("Thrice");
    EXPECT_EQ(c.FindRegProc("Twice"), first);
    EXPECT_EQ(c.FindRegProc("Thrice"), second);
    TPSType* integer = c.FindType("Integer");
    TPSConstant* one = c.AddConstant("Limit", integer);
    TPSConstant* two = c.AddConstant("LIMIT", integer);
    EXPECT_EQ(c.FindConstant("limit"), two);
    // Two separate constants exist under one name, and the later one is found.
    EXPECT_NE(one, two);
  });
}

// ---- Types --------------------------------------------------------------------------------------------

TEST(Registration, TypesByDeclarationAreExportedUnderTheirName) {
  const CompileResult r = WithRegistration(
      [](TPSPascalCompiler& c) {
        c.AddTypeS("TRect", "record Left, Top, Right, Bottom: Integer; end;");
        // Must be registered before the next line, which builds a set of it.
        c.AddTypeS("TComponentStateE", "(csLoading, csReading, csWriting)");
        c.AddTypeS("TComponentState", "set of TComponentStateE");
        c.AddTypeS("THelpEvent", "function (Command: Word; Data: LongInt; var CallHelp: Boolean): Boolean");
        // A declaration that only names another type gives that same type, as AddTypeCopyN does on
        // the next line: variables 3 and 4 below both have type 11, and neither name is written.
        c.AddTypeS("THandle", "LongInt");
        c.AddTypeCopyN("TMyInt", "Integer");
      },
      {}, "var r: TRect; s: TComponentState; h: THelpEvent; i: THandle; j: TMyInt; begin end.");
  ASSERT_TRUE(r.Ok) << r.Messages.front();
  const Strings types = r.Lines("type ");
  // Skips the 29 predefined types. The record lists four fields of type 11. The bytes of
  // THELPEVENT read 1 for a result, 0 for Command, 0 for Data and 1 for the `var` parameter
  // CallHelp.
  EXPECT_EQ(Strings(types.begin() + 29, types.end()),
            (Strings{"type 29 Record 11 11 11 11 export \"TRECT\"",
                     "type 30 U8 export \"TCOMPONENTSTATEE\"",
                     "type 31 Set 3 export \"TCOMPONENTSTATE\"",
                     "type 32 ProcPtr \"\\x01\\x00\\x00\\x01\" export \"THELPEVENT\""}));
  EXPECT_EQ(r.Lines("var "), (Strings{"var 0 29", "var 1 31", "var 2 32", "var 3 11", "var 4 11"}));
}

TEST(Registration, TypeRegistrationFailures) {
  WithRegistration([](TPSPascalCompiler& c) {
    EXPECT_EQ(ExceptionText([&] { c.AddTypeS("Bad", "record end"); }), "Unable to register type Bad");
    EXPECT_EQ(ExceptionText([&] { c.AddTypeS("Bad", "array[1.."); }), "Unable to register type Bad");
    EXPECT_EQ(ExceptionText([&] { c.AddTypeS("Bad", "set of Integer"); }), "Unable to register type Bad");
    // The copying calls have their own message, whether the source type is an unknown name or a
    // null pointer.
    EXPECT_EQ(ExceptionText([&] { c.AddTypeCopyN("TMyInt", "Nope"); }), "Invalid Type");
    EXPECT_EQ(ExceptionText([&] { c.AddTypeCopy("TMyInt", nullptr); }), "Invalid Type");
    // AddType takes nothing but a base type, so it refuses a reserved code, and also a record,
    // whose fields it could not be told.
    EXPECT_EQ(ExceptionText([&] { c.AddType("X", vm::tcReserved15); }), "Invalid Type");
    EXPECT_EQ(ExceptionText([&] { c.AddType("X", vm::tcRecord); }), "Invalid Type");
    // Has to succeed while duplicates are still allowed: the last check registers the name again
    // in lower case and expects a refusal.
    EXPECT_EQ(c.AddType("TInt", vm::tcS32)->BaseType(), vm::tcS32);
    c.AllowDuplicateRegister = false;
    EXPECT_EQ(ExceptionText([&] { c.AddTypeS("Byte", "Integer"); }), "Duplicate identifier 'Byte'");
    EXPECT_EQ(ExceptionText([&] { c.AddType("tint", vm::tcS32); }), "Duplicate identifier 'tint'");
  });
}

// ---- Constants ----------------------------------------------------------------------------------------

TEST(Registration, ConstantSettersServeTheirTypes) {
  struct Case {
    const char* type;
    std::function<void(TPSConstant&)> set;
    // Either the type name with the stored value, or the text of the exception if the setter
    // refuses. Values are narrowed to the type: 300 in a Byte is 300 - 256 = 44. Currency counts
    // ten-thousandths, so 2 is stored as 20000 and 1.23456 is rounded to 12346, while 1e300 does
    // not fit and is refused. A Char takes the first character of the text, 120 for "xy", or 0 if
    // the text is empty.
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Byte", [](TPSConstant& k) { k.SetInt(300); }, "BYTE 44"},
      {"Integer", [](TPSConstant& k) { k.SetInt(-5); }, "LONGINT -5"},
      {"Int64", [](TPSConstant& k) { k.SetInt(1LL << 40); }, "INT64 1099511627776"},
      {"Boolean", [](TPSConstant& k) { k.SetInt(1); }, "BOOLEAN 1"},
      {"Double", [](TPSConstant& k) { k.SetInt(3); }, "DOUBLE 3"},
      {"Currency", [](TPSConstant& k) { k.SetInt(2); }, "CURRENCY 20000"},
      {"Currency", [](TPSConstant& k) { k.SetExtended(1.23456); }, "CURRENCY 12346"},
      {"Single", [](TPSConstant& k) { k.SetExtended(0.1); }, "SINGLE 0.10000000149011612"},
      {"Extended", [](TPSConstant& k) { k.SetExtended(0.1); }, "EXTENDED 0.10000000000000001"},
      {"string", [](TPSConstant& k) { k.SetString("abc"); }, "STRING 'abc'"},
      {"Char", [](TPSConstant& k) { k.SetString("xy"); }, "CHAR 120"},
      {"Char", [](TPSConstant& k) { k.SetString(""); }, "CHAR 0"},
      {"WideChar", [](TPSConstant& k) { k.SetString("\xC3\xA9"); }, "WIDECHAR 233"},
      {"WideChar", [](TPSConstant& k) { k.SetString(""); }, "WIDECHAR 0"},
      {"UnicodeString", [](TPSConstant& k) { k.SetString("\xC3\xA9t\xC3\xA9"); }, "UNICODESTRING '\u00e9t\u00e9'"},
      {"Integer", [](TPSConstant& k) { k.SetString("1"); }, "Constant Value Type Mismatch"},
      {"Integer", [](TPSConstant& k) { k.SetExtended(1); }, "Constant Value Type Mismatch"},
      {"string", [](TPSConstant& k) { k.SetInt(1); }, "Constant Value Type Mismatch"},
      {"PChar", [](TPSConstant& k) { k.SetString("a"); }, "Constant Value Type Mismatch"},
      {"Variant", [](TPSConstant& k) { k.SetInt(1); }, "Constant Value Type Mismatch"},
      {"Currency", [](TPSConstant& k) { k.SetExtended(1e300); }, "Constant Value Type Mismatch"},
  };
  WithRegistration([&](TPSPascalCompiler& c) {
    for (const Case& k : cases) {
      // The same name is used for every row, which works because duplicates are allowed by
      // default.
      TPSConstant* constant = c.AddConstantN("K", k.type);
      std::string text = ExceptionText([&] { k.set(*constant); });
      // The setter succeeded, so the marker is replaced by a description of the value it stored.
      if (text == "(no exception)") text = DescribeValue(constant->Value, constant->Value.Type->Name.Name);
      EXPECT_EQ(text, k.expected) << k.type;
    }
    // A constant made without the compiler has no type yet, which gives a different message from a
    // type that does not match.
    TPSConstant empty;
    EXPECT_EQ(ExceptionText([&] { empty.SetInt(1); }), "Constant Value is not assigned");
  });
}

TEST(Registration, ConstantsAreFoundByScriptsAndChecked) {
  const CompileResult r = WithRegistration(
      [](TPSPascalCompiler& c) {
        // The script's X is folded from this value: 4 * 2 = 8, which is checked before the lists
        // are freed.
        c.AddConstantN("wp_Center", "Integer")->SetInt(4);
        EXPECT_EQ(ExceptionText([&] { c.AddConstantN("k", "Nope"); }), "Unable to register constant k");
        EXPECT_EQ(ExceptionText([&] { c.AddConstant("k", nullptr); }), "Unable to register constant k");
        c.AllowDuplicateRegister = false;
        EXPECT_EQ(ExceptionText([&] { c.AddConstantN("WP_CENTER", "Byte"); }), "Duplicate identifier 'WP_CENTER'");
        // IntToStr is a routine, so the duplicate check spans different kinds of identifiers and
        // not only constants.
        EXPECT_EQ(ExceptionText([&] { c.AddConstantN("IntToStr", "Byte"); }), "Duplicate identifier 'IntToStr'");
      },
      [](TPSPascalCompiler& c) { EXPECT_EQ(c.FindConstant("X")->Value.Int, 8); },
      "const X = wp_Center * 2; begin end.");
  EXPECT_TRUE(r.Ok);
}

// ---- Variables ----------------------------------------------------------------------------------------

TEST(Registration, HostVariablesAreWrittenWithTheirNames) {
  const CompileResult r = WithRegistration([](TPSPascalCompiler& c) {
    c.AddUsedVariableN("Self", "Integer");
    // The only variable not marked as used, and so the only one that gets a hint. Its position is
    // 0:0 because it has no place in the script.
    c.AddVariableN("Spare", "Byte");
    c.AddUsedVariableN("Obj", "Variant")->SaveAsPointer = true;
    // Refused even though duplicates are allowed at this point: unlike routines and constants,
    // variables must have unique names.
    EXPECT_EQ(ExceptionText([&] { c.AddUsedVariableN("self", "Byte"); }), "Duplicate identifier 'self'");
    EXPECT_EQ(ExceptionText([&] { c.AddVariableN("V", "Nope"); }), "Invalid type for variable V");
    EXPECT_EQ(ExceptionText([&] { c.AddVariable("V", nullptr); }), "Invalid type for variable V");
  });
  ASSERT_TRUE(r.Ok);
  // The three refused calls left no variable behind, so the numbers run from 0 to 2 without a gap.
  EXPECT_EQ(r.Lines("var "), (Strings{"var 0 11 export \"SELF\"", "var 1 28 export \"SPARE\"", "var 2 0 export \"OBJ\""}));
  EXPECT_EQ(r.Messages, (Strings{"[Hint] (0:0): Variable 'SPARE' never used"}));
  // A script cannot redeclare a host variable either. The error points at the name in the script,
  // column 5, and uses the script's spelling.
  EXPECT_EQ(CompileScript("var self: Byte; begin end.",
                          [](TPSPascalCompiler& c) {
                            c.OnUses = OnSystem([](TPSPascalCompiler& cc) { cc.AddUsedVariableN("Self", "Integer"); });
                          })
                .Messages,
            (Strings{"[Error] (1:5): Duplicate identifier 'self'"}));
}

// ---- Classes ------------------------------------------------------------------------------------------

TEST(Registration, ClassesWithMethodsPropertiesAndAncestors) {
  WithRegistration([](TPSPascalCompiler& c) {
    TPSCompileTimeClass* object = c.AddClassN(nullptr, "TObject");
    TPSCompileTimeClass* persistent = c.AddClassN(object, "TPersistent");
    TPSCompileTimeClass* strings = c.AddClassN(persistent, "TStrings");
    TPSCompileTimeClass* list = c.AddClassN(strings, "TStringList");
    EXPECT_TRUE(object->RegisterMethod("constructor Create"));
    EXPECT_TRUE(object->RegisterMethod("procedure Free"));
    EXPECT_TRUE(strings->RegisterMethod("function Add(S: string): Integer"));
    EXPECT_TRUE(strings->RegisterMethod("procedure Repaint; virtual;"));
    EXPECT_FALSE(strings->RegisterMethod("class function Nope: Integer"));
    EXPECT_FALSE(strings->RegisterMethod("function F(x: Nope): Integer"));
    EXPECT_FALSE(strings->RegisterMethod("garbage"));
    // The first word is the type of the property and the rest are the types of its indexes, so
    // this is a string property indexed by an Integer.
    EXPECT_TRUE(strings->RegisterProperty("Strings", "string Integer", TPSPropertyAccess::ReadWrite));
    EXPECT_TRUE(strings->RegisterProperty("Count", "Integer", TPSPropertyAccess::ReadOnly));
    EXPECT_FALSE(strings->RegisterProperty("Bad", "Integer Nope", TPSPropertyAccess::ReadWrite));
    EXPECT_FALSE(strings->RegisterProperty("Bad", "", TPSPropertyAccess::ReadWrite));
    // Add exists but is a method, and only a property can be the default. The successful call two
    // lines below shows that the name's case does not matter.
    EXPECT_FALSE(strings->SetDefaultProperty("Add"));
    EXPECT_FALSE(strings->SetDefaultProperty("Nope"));
    EXPECT_TRUE(strings->SetDefaultProperty("strings"));

    // The constructor is registered on TObject, three levels above TStringList, so FindItem has to
    // walk up the chain of parents.
    const TPSDelphiClassItem* create = list->FindItem("CREATE");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->Kind(), TPSClassItemKind::Constructor);
    // The result is the class that declares the constructor, not the class the search started
    // from.
    EXPECT_EQ(create->Decl.Result, &object->Type());
    EXPECT_EQ(&create->Owner(), object);
    const TPSDelphiClassItem* property = list->FindItem("STRINGS");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->Decl.Result, c.FindType("string"));
    ASSERT_EQ(property->Decl.Params.size(), 1u);
    // The index types come without names, so the parameters get numbered ones.
    EXPECT_EQ(property->Decl.Params[0].Name.OriginalName, "param1");
    EXPECT_EQ(property->Decl.Params[0].Type, c.FindType("Integer"));
    // The default property is inherited by descendants, but the ancestor does not gain it.
    EXPECT_EQ(list->DefaultProperty(), property);
    EXPECT_EQ(object->DefaultProperty(), nullptr);
    // A refused registration must not leave a half-built member that a script could reach.
    EXPECT_EQ(list->FindItem("BAD"), nullptr);

    // The target comes first and the source second: a TStringList fits where a TPersistent is
    // wanted, but not the other way round. The line for LongInt shows that a class value is also
    // accepted for an integer.
    EXPECT_TRUE(IsCompatibleType(&persistent->Type(), &list->Type(), false));
    EXPECT_FALSE(IsCompatibleType(&list->Type(), &persistent->Type(), false));
    EXPECT_TRUE(IsCompatibleType(c.FindType("LongInt"), &list->Type(), false));
    EXPECT_EQ(c.FindType("tstringlist"), &list->Type());
  });
}

TEST(Registration, RegisteringAClassAgainGivesTheSameClass) {
  WithRegistration([](TPSPascalCompiler& c) {
    TPSCompileTimeClass* object = c.AddClassN(nullptr, "TObject");
    TPSCompileTimeClass* form = c.AddClassN(nullptr, "TForm");  // known before its parent
    // Counted once both classes exist, so that the later check proves that registering TForm again
    // adds no type.
    const std::size_t types = c.TypeCount();
    EXPECT_EQ(c.AddClassN(object, "TForm"), form);
    // The second call supplied the missing parent, and pointers taken before it stay valid.
    EXPECT_EQ(form->Parent, object);
    EXPECT_EQ(c.AddClassN(object, "tform"), form);  // a second registration: no shadow class
    EXPECT_EQ(c.TypeCount(), types);
    // TForm already descends from TObject, so accepting it as the parent of TObject would close a
    // loop, and every walk up the parents would run forever. The next line checks that the refused
    // call changed nothing.
    EXPECT_EQ(ExceptionText([&] { c.AddClassN(form, "TObject"); }), "Duplicate identifier 'TObject'");
    EXPECT_EQ(object->Parent, nullptr);
    c.AllowDuplicateRegister = false;
    EXPECT_EQ(ExceptionText([&] { c.AddClassN(object, "TForm"); }), "Duplicate identifier 'TForm'");
  });
}

TEST(Registration, MembersBecomeExternalProceduresWithClassImports) {
  const CompileResult r = WithRegistration(
      [](TPSPascalCompiler& c) {
        TPSCompileTimeClass* object = c.AddClassN(nullptr, "TObject");
        TPSCompileTimeClass* strings = c.AddClassN(object, "TStrings");
        object->RegisterMethod("constructor Create");
        strings->RegisterMethod("function Add(const S: string; var Index: Integer): Integer");
        strings->RegisterProperty("Strings", "string Integer", TPSPropertyAccess::ReadWrite);
        // Looked up through TStrings but declared on TObject, which is why the import declaration
        // below names TOBJECT.
        TPSDelphiClassItem& create = *strings->FindItem("CREATE");
        TPSDelphiClassItem& add = *strings->FindItem("ADD");
        TPSDelphiClassItem& items = *strings->FindItem("STRINGS");
        EXPECT_EQ(c.UseClassItem(create), 1u);
        EXPECT_EQ(c.UseClassItem(add), 2u);
        EXPECT_EQ(c.UseClassItem(items), 3u);
        // The second argument asks for the write side of the property. It is a procedure of its
        // own with its own number, marked by "@" after the name.
        EXPECT_EQ(c.UseClassItem(items, true), 4u);
        EXPECT_EQ(c.UseClassItem(add), 2u);  // once per member
        EXPECT_EQ(c.UseClassCastProc(), 5u);
        EXPECT_EQ(c.UseClassNilProc(), 6u);
        // The cast and nil helpers are shared by the whole program, so asking again returns the
        // first number.
        EXPECT_EQ(c.UseClassCastProc(), 5u);
        // This variable is what gets the class type TSTRINGS written as type 29.
        c.AddUsedVariableN("List", "TStrings");
      },
      [](TPSPascalCompiler& c) {
        const auto decl = [&](std::uint32_t n) {
          // The cast is unchecked, so `decl` may only be given numbers of external procedures,
          // such as 1 to 6 here.
          return static_cast<TPSExternalProcedure&>(c.GetProc(n)).RegProc->ImportDecl;
        };
        EXPECT_EQ(decl(1), std::string("class:TOBJECT|CREATE|\x00\x01", 23));
        // The length is given because of the zero byte: 21 characters of text and two bytes make
        // 23.
        EXPECT_EQ(decl(2), std::string("class:TSTRINGS|ADD|\x00\x01\x00\x01", 23));
        // The second byte after the last bar stands for the result, and one byte per parameter
        // follows: 00 for the `const` S and 01 for the `var` Index.
        EXPECT_EQ(decl(3), "class:TSTRINGS|STRINGS|" + U32(2));
        EXPECT_EQ(decl(4), "class:TSTRINGS|STRINGS@|" + U32(2));
        EXPECT_EQ(decl(5), "class:+");
        EXPECT_EQ(decl(6), "class:-");
        const TPSParametersDecl& write = static_cast<TPSExternalProcedure&>(c.GetProc(4)).RegProc->Decl;
        ASSERT_EQ(write.Params.size(), 2u);  // the index, then the value
        EXPECT_EQ(write.Params[1].Type, c.FindType("string"));
        EXPECT_EQ(write.Result, nullptr);
      });
  ASSERT_TRUE(r.Ok) << r.Messages.front();
  EXPECT_EQ(r.Lines("proc 1 "), (Strings{"proc 1 external \"\" \"class:TOBJECT|CREATE|\\x00\\x01\""}));
  EXPECT_EQ(r.Lines("type 29"), (Strings{"type 29 Class \"TSTRINGS\" export \"TSTRINGS\""}));
}

TEST(Registration, AClassNamedBeforeItExistsResolvesOrIsAnUnknownType) {
  // The flag is captured by value at each level, because the inner functions run during the
  // compile, after the outer calls have returned.
  const auto setup = [](bool defineLater) {
    return [defineLater](TPSPascalCompiler& c) {
      c.OnUses = OnSystem([defineLater](TPSPascalCompiler& cc) {
        // Gives a placeholder that can already be used as a type. Asking for it again, in any
        // case, returns the same object.
        TPSType* later = cc.AddUndefinedClassType("TLater");
        EXPECT_EQ(cc.AddUndefinedClassType("tlater"), later);
        // The variable is declared with the placeholder, before the real class exists.
        cc.AddUsedVariable("V", later);
        if (defineLater) cc.AddClassN(nullptr, "TLater");
      });
    };
  };
  const CompileResult resolved = CompileScript("var w: TLater; begin end.", setup(true));
  ASSERT_TRUE(resolved.Ok) << resolved.Messages.front();
  EXPECT_EQ(resolved.Lines("type 29"), (Strings{"type 29 Class \"TLATER\""}));
  // Both variables end up with the real class, type 30. The placeholder is still written as type
  // 29, but without an export name.
  EXPECT_EQ(resolved.Lines("var "), (Strings{"var 0 30 export \"V\"", "var 1 30"}));
  EXPECT_EQ(resolved.Lines("type 30"), (Strings{"type 30 Class \"TLATER\" export \"TLATER\""}));

  const CompileResult unresolved = CompileScript("begin end.", setup(false));
  EXPECT_FALSE(unresolved.Ok);
  // Column 10 is the final period of the script, so an unresolved class is reported only once the
  // whole text has been read.
  EXPECT_EQ(unresolved.Messages, (Strings{"[Error] (1:10): Unknown type 'TLater'"}));
}

// ---- Interfaces ---------------------------------------------------------------------------------------

TEST(Registration, InterfaceMethodsKeepTheirSlots) {
  const vm::Guid guid{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  WithRegistration(
      [&](TPSPascalCompiler& c) {
        TPSInterface* unknown = c.FindInterface("IUnknown");
        TPSInterface* foo = c.AddInterface(unknown, guid, "IFoo");
        // The three methods of IUnknown take slots 0 to 2, so the first method declared here gets
        // slot 3.
        EXPECT_TRUE(foo->RegisterMethod("function Bar: Integer", cdStdCall));
        // The call reports failure but still uses up slot 4. The slot is a position in the host's
        // method table, so dropping the unreadable method would move Baz to slot 4 and make a
        // script call the wrong entry.
        EXPECT_FALSE(foo->RegisterMethod("garbage", cdRegister));
        EXPECT_TRUE(foo->RegisterMethod("procedure Baz(var X: Integer; Y: Byte)", cdRegister));
        // Counts the interface's own methods, the unreadable one included, but not the inherited
        // ones.
        EXPECT_EQ(foo->MethodCount(), 3u);
        EXPECT_EQ(foo->FindMethod(""), nullptr);  // the unreadable method cannot be reached
        EXPECT_EQ(foo->SlotOf(*foo->FindMethod("BAR")), 3u);
        EXPECT_EQ(foo->SlotOf(*foo->FindMethod("BAZ")), 5u);
        // The import declarations are made here, while IUnknown is still the parent. The later
        // call that clears the parent does not change the slots 3 and 5 already stored in them.
        EXPECT_EQ(c.UseInterfaceMethod(*foo->FindMethod("BAR")), 1u);
        EXPECT_EQ(c.UseInterfaceMethod(*foo->FindMethod("BAZ")), 2u);
        EXPECT_TRUE(IsCompatibleType(&unknown->Type(), &foo->Type(), false));
        EXPECT_FALSE(IsCompatibleType(&foo->Type(), &unknown->Type(), false));

        const vm::Guid other{{9}};
        EXPECT_EQ(c.AddInterface(nullptr, other, "ifoo"), foo);  // an existing interface is completed
        EXPECT_EQ(foo->Guid, other);
        // Completing an interface overwrites its parent as well, so passing null removes the one
        // given earlier.
        EXPECT_EQ(foo->Parent, nullptr);
        // An unknown name raises an exception instead of returning null, so the caller above can
        // use the result for IUnknown without a check.
        EXPECT_EQ(ExceptionText([&] { c.FindInterface("INope"); }), "Unknown interface: INope");
        EXPECT_NE(c.AddInterface(nullptr, guid, "Byte"), nullptr);  // allowed while duplicates are
        c.AllowDuplicateRegister = false;
        EXPECT_EQ(ExceptionText([&] { c.AddInterface(nullptr, guid, "Word"); }), "Duplicate identifier 'Word'");
      },
      [](TPSPascalCompiler& c) {
        const auto decl = [&](std::uint32_t n) {
          return static_cast<TPSExternalProcedure&>(c.GetProc(n)).RegProc->ImportDecl;
        };
        // After the slot come the calling convention, a byte for the result and one byte per
        // parameter. Bar has 3 for cdStdCall and 1 for its result; Baz has 0 for cdRegister, 0 for
        // no result, then 1 for the `var` X and 0 for Y.
        EXPECT_EQ(decl(1), "intf:." + U32(3) + std::string("\x03\x01", 2));
        EXPECT_EQ(decl(2), "intf:." + U32(5) + std::string("\x00\x00\x01\x00", 4));
      });
}

}  // namespace
}  // namespace ostrel::front
