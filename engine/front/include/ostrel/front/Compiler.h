#pragma once

// TPSPascalCompiler: turns one preprocessed script text into a bytecode container.
//
// Rules that keep it correct:
// 1. One pass. Declarations are handled as they are met; a name must be declared before it is used
//    (routines declared `forward` excepted).
// 2. The first error ends the compile. Every path that fails records an error message first; a
//    compile never fails without one (callbacks that refuse get a message of their own).
// 3. Nothing throws out of Compile: exceptions escaping callbacks (registration failures among them)
//    become error messages. The registration calls themselves raise EPSCompilerException, and only
//    while a compile runs may they be called at all.
// 4. Everything registered or declared lives from the start of Compile to its end; pointers to
//    types, routines, variables, classes and interfaces are valid only inside that window (in the
//    callbacks). Messages, the output and the debug output survive until the next Compile or Clear.
// 5. Lists are searched from the last entry to the first, so a later declaration hides an earlier
//    one; names are compared upper-cased after a hash check.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ostrel/front/BlockInfo.h"
#include "ostrel/front/CompileTimeClasses.h"
#include "ostrel/front/CompileTypes.h"
#include "ostrel/front/CompilerException.h"
#include "ostrel/front/CompilerMessages.h"
#include "ostrel/front/ConstData.h"
#include "ostrel/front/ConstantFolding.h"
#include "ostrel/front/Procedures.h"
#include "ostrel/front/Tokenizer.h"

namespace ostrel::vm {
struct ContainerType;
}

namespace ostrel::front {

enum TPSCompOptions : std::uint8_t {
  icNone = 0,
  icAllowNoBegin = 1,         // a script may end with END. without a main BEGIN
  icAllowUnit = 2,            // a script may start with UNIT name;
  icAllowNoEnd = 4,           // the text may end where more declarations could follow
  icBooleanShortCircuit = 8,  // AND and OR on Booleans skip the right operand when the left decides
};
constexpr TPSCompOptions operator|(TPSCompOptions a, TPSCompOptions b) {
  return static_cast<TPSCompOptions>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// The options the runtime host compiles with.
inline constexpr TPSCompOptions kHostCompOptions = icAllowNoBegin | icAllowUnit | icAllowNoEnd;

enum class TPSVariableKind : std::uint8_t { Global = 0, Param = 1, Local = 2 };

// Texts of the errors recorded when a callback refuses without saying why ("%s": the name).
inline constexpr const char* kExportCheckFailedText = "Routine %s was refused by the export check";
inline constexpr const char* kOutputRefusedText = "Output was refused by the host";
inline constexpr const char* kAttributeRefusedText = "Attribute %s was refused";
inline constexpr const char* kInvalidMethodText = "Invalid method";
inline constexpr const char* kInvalidGuidText = "Invalid interface identifier";
inline constexpr const char* kNestedTooDeeplyText = "Nested too deeply";

// How deeply expressions, statements and types may nest inside each other. The reader is
// recursive; deeper text is an error instead of exhausting the native stack.
inline constexpr int kMaxNesting = 400;
// How deep binary operators may stack up in one expression's value tree (the code generator walks
// it recursively): the operators of a chain ("a + b + c ...", operands that fold to a constant
// aside) and of the chains around it, in parentheses or arguments.
inline constexpr int kMaxOperatorDepth = 2000;
inline constexpr const char* kExpressionTooComplexText = "Expression too complex";

// The predefined types, as registered at the start of every compile.
struct TPSPredefinedTypes {
  TPSType* Byte = nullptr;
  TPSType* Boolean = nullptr;
  TPSType* Char = nullptr;
  TPSType* WideChar = nullptr;
  TPSType* WideString = nullptr;
  TPSType* UnicodeString = nullptr;
  TPSType* AnsiString = nullptr;
  TPSType* String = nullptr;
  TPSType* AnyString = nullptr;
  TPSType* AnyMethod = nullptr;
  TPSType* ShortInt = nullptr;
  TPSType* Word = nullptr;
  TPSType* SmallInt = nullptr;
  TPSType* LongInt = nullptr;
  TPSType* Pointer = nullptr;
  TPSType* LongWord = nullptr;
  TPSType* Int64 = nullptr;
  TPSType* Single = nullptr;
  TPSType* Double = nullptr;
  TPSType* Extended = nullptr;
  TPSType* Currency = nullptr;
  TPSType* PChar = nullptr;
  TPSType* Variant = nullptr;
  TPSType* NotificationVariant = nullptr;
  TPSType* VariantArray = nullptr;
};

class TPSPascalCompiler {
 public:
  TPSPascalCompiler();
  ~TPSPascalCompiler();
  TPSPascalCompiler(const TPSPascalCompiler&) = delete;
  TPSPascalCompiler& operator=(const TPSPascalCompiler&) = delete;

  // ---- Compiling -------------------------------------------------------------------------------

  // Runs a whole compile. On success the output holds the container; on failure the messages say
  // why. The compiler keeps the text while it compiles (pass it moved to spare a copy).
  bool Compile(std::string text);

  // False when there is nothing to give.
  bool GetOutput(std::string& out) const;
  // The container itself, not a copy; empty when there is nothing to give. Valid until the next
  // compile or Clear.
  std::string_view Output() const { return output_; }
  bool GetDebugOutput(std::string& out) const;

  std::size_t MsgCount() const { return messages_.Count(); }
  const TPSPascalCompilerMessage& Msg(std::size_t i) const { return messages_[i]; }
  TPSPascalCompilerMessage& Msg(std::size_t i) { return messages_[i]; }
  // Empties the messages, the output and the debug output.
  void Clear();

  TPSCompOptions CompilerOptions = icNone;
  // While set, registration skips the duplicate-name checks that a host may rely on repeating.
  bool AllowDuplicateRegister = true;
  // The tokens that open and close an attribute.
  TPSPasToken AttributeOpenToken = TPSPasToken::ptOpenBlock;
  TPSPasToken AttributeCloseToken = TPSPasToken::ptCloseBlock;
  void* HostData = nullptr;

  // ---- Callbacks (all optional; each receives the compiler first) -------------------------------

  // With "SYSTEM" before the text is read, then once per unit of a uses clause (upper-cased). This
  // is where the host registers. False refuses the unit and fails the compile.
  std::function<bool(TPSPascalCompiler&, const std::string& unitName)> OnUses;
  // For every script routine after the whole text was read, with its export declaration.
  std::function<bool(TPSPascalCompiler&, TPSInternalProcedure&, const std::string& decl)> OnExportCheck;
  // Serves `external 'text'` routines: the routine to call (named by the script's routine), or
  // none after recording an error.
  std::function<std::unique_ptr<TPSRegProc>(TPSPascalCompiler&, const TPSParametersDecl&,
                                            const std::string& name, const std::string& clause)>
      OnExternalProc;
  std::function<void(TPSPascalCompiler&, TPSVariableKind, std::uint32_t index, std::uint32_t procNo,
                     std::uint32_t position, const std::string& fieldPath)>
      OnUseVariable;
  // Before each statement's debug record; false suppresses the record.
  std::function<bool(TPSPascalCompiler&, std::uint32_t position)> OnWriteLine;
  std::function<void(TPSPascalCompiler&, std::uint32_t position, std::uint32_t& row, std::uint32_t& col,
                     std::string& fileName)>
      OnTranslateLineInfo;
  std::function<void(TPSPascalCompiler&, const std::string& name, std::uint32_t pos, std::uint32_t row,
                     std::uint32_t col)>
      OnFunctionStart;
  std::function<void(TPSPascalCompiler&, const std::string& name, std::uint32_t pos, std::uint32_t row,
                     std::uint32_t col)>
      OnFunctionEnd;
  std::function<bool(TPSPascalCompiler&)> OnBeforeOutput;
  std::function<void(TPSPascalCompiler&)> OnBeforeCleanup;
  // Whether the text about to be compiled can name `identifier` (any letter case). When set, the
  // predefined routines and constants that the text cannot name, and that the compiler does not
  // call by itself, are left undeclared: what the text can use stays the same, at less cost.
  std::function<bool(TPSPascalCompiler&, std::string_view identifier)> OnCanName;

  // ---- Messages made by the compiler and its callbacks --------------------------------------------

  // Each stamps the message with the current token's position and gives it back so that the caller
  // can set another. An error after the first one is not kept: the result is then null.
  TPSPascalCompilerError* MakeError(std::string moduleName, TPSPascalCompilerErrorType kind, std::string param = {});
  TPSPascalCompilerHint* MakeHint(std::string moduleName, TPSPascalCompilerHintType kind, std::string param = {});
  TPSPascalCompilerWarning* MakeWarning(std::string moduleName, TPSPascalCompilerWarningType kind,
                                        std::string param = {});
  bool HasError() const { return hasError_; }

  // ---- State of the compile -----------------------------------------------------------------------

  bool IsCompiling() const { return compiling_; }
  bool IsUnit() const { return isUnit_; }
  const std::string& UnitName() const { return unitName_; }
  const TPSPredefinedTypes& Predefined() const { return predefined_; }
  TPSType* DefaultBooleanType() const { return predefined_.Boolean; }

  std::size_t TypeCount() const { return types_.size(); }
  TPSType& GetType(std::size_t i) const { return *types_[i]; }
  std::size_t ProcCount() const { return procs_.size(); }
  TPSProcedure& GetProc(std::size_t i) const { return *procs_[i]; }
  std::size_t RegProcCount() const { return regProcs_.size(); }
  TPSRegProc& GetRegProc(std::size_t i) const { return *regProcs_[i]; }
  std::size_t VarCount() const { return vars_.size(); }
  TPSVar& GetVar(std::size_t i) const { return *vars_[i]; }
  std::size_t ConstCount() const { return constants_.size(); }
  TPSConstant& GetConstant(std::size_t i) const { return *constants_[i]; }
  // The used types in final-number order.
  const std::vector<TPSType*>& UsedTypes() const { return usedTypes_; }

  // ---- Lookups ------------------------------------------------------------------------------------

  // The type of that name, links followed; null if none.
  TPSType* FindType(std::string_view name) const;
  // The type entry of that name as declared (a link stays a link).
  TPSType* FindTypeEntry(std::string_view name) const;
  // A type with the base code: the first registered one, or a new anonymous one.
  TPSType* FindBaseType(std::uint8_t code);
  // The procedure number of a script routine or registered routine of that name (a registered one
  // becomes an external procedure now); kNoProcNo if none.
  std::uint32_t FindProc(std::string_view name);
  TPSInternalProcedure* FindInternalProc(std::string_view name, std::uint32_t* procNo = nullptr) const;
  TPSRegProc* FindRegProc(std::string_view name) const;
  // The global variable's index, or -1.
  int FindVar(std::string_view name) const;
  TPSConstant* FindConstant(std::string_view name) const;
  TPSAttributeType* FindAttributeType(std::string_view name) const;

  // Gives the type its final number (components first), once.
  void MarkTypeUsed(TPSType* type);

  // The external procedure of a registered routine, created on first use.
  std::uint32_t UseRegProc(TPSRegProc& proc);
  // The external procedure of a class member (for a property: its read or write side), created on
  // first use.
  std::uint32_t UseClassItem(TPSDelphiClassItem& item, bool propertyWrite = false);
  std::uint32_t UseInterfaceMethod(TPSInterfaceMethod& method);
  // The class importer's helpers: "class:+" converts a class value to another class or interface
  // type, "class:-" sets a class-typed variable to nil.
  std::uint32_t UseClassCastProc();
  std::uint32_t UseClassNilProc();

  // ---- Registration (only while compiling; raise EPSCompilerException) ----------------------------

  TPSRegProc* AddDelphiFunction(std::string_view declaration);
  TPSRegProc* AddFunction(std::string_view header);
  TPSType* AddType(std::string_view name, std::uint8_t baseType);
  TPSType* AddTypeS(std::string_view name, std::string_view declaration);
  TPSType* AddTypeCopy(std::string_view name, TPSType* type);
  TPSType* AddTypeCopyN(std::string_view name, std::string_view typeName);
  TPSConstant* AddConstant(std::string_view name, TPSType* type);
  TPSConstant* AddConstantN(std::string_view name, std::string_view typeName);
  TPSVar* AddVariable(std::string_view name, TPSType* type);
  TPSVar* AddVariableN(std::string_view name, std::string_view typeName);
  TPSVar* AddUsedVariable(std::string_view name, TPSType* type);
  TPSVar* AddUsedVariableN(std::string_view name, std::string_view typeName);
  TPSCompileTimeClass* AddClassN(TPSCompileTimeClass* parent, std::string_view name);
  TPSCompileTimeClass* FindClass(std::string_view name) const;
  // A class type named before the class is registered (a type of code 131): it resolves when the
  // class arrives; still unresolved when the container is written, it is "Unknown type".
  TPSType* AddUndefinedClassType(std::string_view name);
  TPSInterface* AddInterface(TPSInterface* parent, const vm::Guid& guid, std::string_view name);
  // Raises "Unknown interface: %s" when there is none.
  TPSInterface* FindInterface(std::string_view name) const;
  TPSAttributeType* AddAttributeType(std::string_view name);

  // ---- Shared with the expression and statement compiler -------------------------------------------

  // "Type mismatch" and friends for a folding result, at the current token; true for Ok.
  bool ReportFold(FoldResult result);
  FoldTypes FoldingTypes() const;
  // Reads the literal at the current token (a number, or a run of string and char tokens) and moves
  // past it; false after recording an error.
  bool ReadLiteral(TPSConstData& out);
  // `value` converted to `type` (which it must be compatible with); false after recording "Type
  // mismatch" when the value cannot be held by the type.
  bool ConvertConstant(TPSConstData& value, TPSType* type);
  // The export declaration of a script routine: the result's type number or -1, then per parameter
  // a space, "@" (value) or "!" (by reference) and the type number.
  static std::string ExportDeclaration(const TPSInternalProcedure& proc);

 private:
  friend class TPSCompileTimeClass;
  friend class TPSInterface;
  class DeclarationScope;
  enum class Section : std::uint8_t;
  enum class DeclKind : std::uint8_t;
  enum class ParamStyle : std::uint8_t;
  struct DupScope;

  // Messages and failure.
  bool Error(TPSPascalCompilerErrorType kind, std::string param = {});
  bool ErrorAt(TPSPascalCompilerErrorType kind, std::string param, const TPSSourcePos& at);
  void HintAt(TPSPascalCompilerHintType kind, std::string param, const TPSSourcePos& at);
  TPSSourcePos CurrentPos() const;
  void RequireCompiling() const;
  // Runs a callback; an escaping exception becomes a custom error and gives false.
  template <class F>
  bool Guarded(F&& call);

  // The compile.
  void StartCompile();
  void EndCompile();
  bool CompileText();
  bool ProcessUses();
  bool CallUses(const std::string& upperName, const std::string& asWritten, const TPSSourcePos& at);
  bool Finish();
  bool WriteOutput();

  // Declarations.
  bool CheckNewName(DeclKind kind, const TPSName& name, const DupScope& scope);
  bool IsDuplicate(DeclKind kind, const TPSName& name, const DupScope& scope) const;
  bool ProcessVarSection(TPSInternalProcedure* proc, std::uint32_t procNo);
  bool ProcessConstSection();
  bool ProcessTypeSection(bool forwardOnly);
  bool ProcessLabelSection(TPSInternalProcedure& proc);
  bool ProcessRoutine(bool forwardOnly);
  bool ReadParameters(ParamStyle style, TPSParametersDecl& decl, const TPSName* routineName);
  TPSType* ReadParamType(ParamStyle style);
  TPSType* OpenArrayType(TPSType* element, bool ofConst);
  TPSType* ReadTypeName();
  TPSType* ReadType(const TPSName* declName, const TPSSourcePos& declPos);
  TPSType* ReadTypeKind(const TPSName* declName, const TPSSourcePos& declPos);
  TPSType* ReadEnumType(const TPSName* declName);
  TPSType* ReadSetType(const TPSName* declName);
  TPSType* ReadArrayType(const TPSName* declName);
  TPSType* ReadRecordType(const TPSName* declName);
  TPSType* ReadProceduralType(const TPSName* declName);
  TPSType* ReadSubrangeType(const TPSName* declName);
  TPSType* ReadInterfaceType(const TPSName* declName);
  TPSInterface* NewInterface(const TPSName& name, TPSInterface* parent, const vm::Guid& guid);
  bool ProcessExternal(const TPSName& name, const TPSParametersDecl& decl);
  bool ContainerTypeOf(const TPSType& type, vm::ContainerType& out);
  bool ReadAttribute(TPSAttributes& into);
  bool ApplyTypeAttributes(TPSType& type);
  bool ApplyProcAttributes(TPSInternalProcedure& proc);
  bool AttributeAccepted(const TPSAttribute& attribute, const std::function<bool()>& check);
  bool CompileRoutineBody(TPSInternalProcedure& proc, std::uint32_t procNo);
  bool ResolveLabels(TPSInternalProcedure& proc);
  void HintUnusedLocals(TPSInternalProcedure& proc);
  template <class T>
  T* NewType(const TPSName* name);
  // Appends a type to the declared ones; it is the one its name finds from now on.
  TPSType* AddTypeEntry(std::unique_ptr<TPSType> type);
  TPSName AnonymousName();
  bool CheckTypeSize(const TPSType& type);
  // Moves past `token`, or records `error` when the current token is another.
  bool Expect(TPSPasToken token, TPSPascalCompilerErrorType error);
  TPSType* DynamicArrayOf(const TPSName* declName, TPSType* element);

  // Statement blocks.
  bool CompileBlock(TPSBlockInfo& block);
  bool CompileStatement(TPSBlockInfo& block);
  void WriteDebugPosition(TPSBlockInfo& block);
  void WriteDebugNames(const TPSInternalProcedure& proc, std::uint32_t procNo);

  // Statements (Statements.cpp, Loops.cpp, TryBlocks.cpp).
  bool CompileAssignmentOrCall(TPSBlockInfo& block);
  bool CompileIf(TPSBlockInfo& block);
  bool CompileCase(TPSBlockInfo& block);
  bool CompileWith(TPSBlockInfo& block);
  bool CompileGoto(TPSBlockInfo& block);
  bool CompileExit(TPSBlockInfo& block);
  bool CompileBreakContinue(TPSBlockInfo& block, bool isBreak);
  bool CompileWhile(TPSBlockInfo& block);
  bool CompileRepeat(TPSBlockInfo& block);
  bool CompileFor(TPSBlockInfo& block);
  bool CompileForIn(TPSBlockInfo& block, std::unique_ptr<TPSValue> var);
  bool CompileTry(TPSBlockInfo& block);
  bool CompileRaise(TPSBlockInfo& block);
  bool CompileExceptHandlers(TPSBlockInfo& block);
  // Whether the current token is the word `upper` used as a word of the language (no name of the
  // script or the host hides it).
  bool StartsWord(std::string_view upper);
  // Writes a call of a registered procedure without arguments.
  bool CallBuiltin(std::string_view upperName);
  bool CompileSubBlock(TPSBlockInfo& parent, TPSBlockType kind);
  // Opens a loop: saves the loop state and gives a fresh one whose targets keep `targetDepth`
  // temporaries alive.
  TPSLoopState EnterLoop(std::uint32_t breakDepth, std::uint32_t continueDepth);
  // Points the loop's breaks and continues at their targets and restores the outer state.
  void LeaveLoop(TPSLoopState saved, std::uint32_t breakTarget, std::uint32_t continueTarget);
  void RecordJumpRange(std::uint32_t start);
  bool CheckJumps(TPSInternalProcedure& proc);

  // Expressions (Expressions.cpp, Selectors.cpp, Calls.cpp).
  using ValuePtr = std::unique_ptr<TPSValue>;
  ValuePtr ReadExpression();
  // One more level of nesting for the caller's scope: false, with the error recorded, past
  // kMaxNesting. The level ends when the returned guard goes.
  class NestingLevel;
  ValuePtr ReadExprLevel(int level);
  ValuePtr ReadFactor();
  ValuePtr ReadIntrinsic(int which);
  ValuePtr ReadIdentifier();
  ValuePtr ReadTypeUse(TPSType* type);
  // Low(x) and High(x): a constant for ordinal types and values and static arrays, else the call.
  ValuePtr ReadBounds(TPSRegProc& reg, bool high);
  // The low or high bound of an ordinal type (a subrange's own), or a static array's index; false
  // for any other type.
  bool OrdinalBound(TPSType* declared, bool high, TPSConstData& out);
  ValuePtr ReadSelectors(ValuePtr base);
  ValuePtr SelectField(ValuePtr base, TPSRecordType& record, int field);
  ValuePtr SelectElement(ValuePtr base, TPSArrayType& array);
  ValuePtr SelectStringOrVariant(ValuePtr base, std::uint8_t code);
  ValuePtr SelectMember(ValuePtr base, TPSCompileTimeClass* cls, std::string_view upperName, bool defaultProperty,
                        const std::string& path);
  ValuePtr SelectInterfaceMethod(ValuePtr base, TPSInterface* intf);
  ValuePtr SelectLateBound(ValuePtr base);
  ValuePtr MakeBinary(TPSBinOperator op, ValuePtr left, ValuePtr right, const TPSSourcePos& at);
  ValuePtr MakeUnary(TPSUnOperator op, ValuePtr value, TPSType* type, const TPSSourcePos& at);
  ValuePtr MakeConversion(ValuePtr value, TPSType* target, const TPSSourcePos& at);
  ValuePtr MakeCall(std::uint32_t procNo, const TPSParametersDecl& decl, ValuePtr self, bool readArgs);
  ValuePtr MakeVarValue(TPSVariableKind kind, std::uint32_t index, TPSType* type, bool byRef);
  bool ReadArgumentList(std::vector<ValuePtr>& args, TPSPasToken close);
  bool BindArguments(TPSValueProc& call, const TPSParametersDecl& decl, std::vector<ValuePtr> args);
  // The assignment rule for a value going to `dest` (nil, @routine and [ ... ] included); records the error.
  bool CheckAssignable(TPSType* dest, TPSValue& value);
  ValuePtr MakeArrayConstant(TPSValueArray& array, TPSType* setType);
  // A set constructor of that set type: a constant when its elements are, else typed for building
  // at run time; "Type mismatch" for an element of another type.
  ValuePtr MakeSetConstructor(ValuePtr array, TPSType* setType);
  bool IsSetElement(TPSType* setType, const TPSValue& item);
  // A set type over that element type (an existing one, else a new one); "Type mismatch" for an
  // element type no set can hold.
  TPSType* SetTypeFor(TPSType* elementType);
  TPSType* ResultTypeOf(const TPSValue& value);
  TPSType* BinaryResultType(TPSType* left, TPSType* right, TPSBinOperator op);
  void UseVariable(const TPSValue& var, const std::string& fieldPath);
  bool IsVariable(const TPSValue& value) const;

  // Code generation (CodeGen.cpp, CallCode.cpp).
  struct Operand;
  struct Dest;
  std::string& Code();
  void EmitOp(vm::Opcode op);
  void EmitOperand(const Operand& o);
  // A forward jump: the field position and the end of the instruction, for PatchJump.
  struct JumpSite {
    std::uint32_t Field = 0;
    std::uint32_t End = 0;
  };
  JumpSite EmitJump(vm::Opcode op);
  JumpSite EmitCondJump(vm::Opcode op, const Operand& cond);
  void PatchJump(const JumpSite& site, std::uint32_t target);
  void EmitJumpBack(vm::Opcode op, std::uint32_t target);
  void EmitCondJumpBack(vm::Opcode op, std::uint32_t target, const Operand& cond);
  std::uint32_t TempDepth() const;
  std::uint32_t AllocTemp(TPSType* type);
  void ReleaseTo(std::uint32_t mark);
  std::uint32_t TypeNo(TPSType* type);
  bool PrepareOperand(TPSValue& value, TPSType* expected, bool allowConstant, Operand& out);
  bool PrepareDest(TPSValue& value, Dest& out);
  // Builds a set constructor with computed elements into a temporary of its set type.
  bool WriteSetConstructor(TPSValueArray& array, TPSType* setType, Operand& out);
  bool WriteAssignment(const Dest& dest, TPSValue& value);
  bool WriteCalculation(const Dest& dest, TPSBinValueOp& node);
  bool WriteUnary(const Dest& dest, TPSUnValueOp& node);
  // Computes through a temporary of `type` (written by `write`), then assigns it to dest.
  bool WriteThroughTemp(const Dest& dest, TPSType* type, const std::function<bool(const Dest&)>& write);
  // Computes an integer operation in the wider type (shift counts masked) and cuts the result to
  // the destination.
  bool WriteWidened(const Dest& dest, TPSBinValueOp& node, TPSType* wide, std::uint32_t countMask);
  bool WriteCall(TPSValueProc& call, const Dest* dest);
  bool WriteConditionTemp(TPSValue& cond, std::uint32_t& temp);
  bool MayAlias(const Dest& dest, const TPSValue& value) const;
  bool ConstantOperand(const TPSConstData& data, Operand& out);

  TPSBlockInfo* block_ = nullptr;  // the block whose statement is being compiled
  std::vector<std::uint32_t> tryTempDepths_;  // temporaries alive at each open TRY of the routine
  TPSSourcePos argumentsEnd_;  // the closing token of the last argument list read

  // Constant expressions.
  bool ReadConstantExpression(TPSConstData& out);
  bool ReadConstLevel(int level, TPSConstData& out);
  bool ReadConstFactor(TPSConstData& out);

  // Declaration strings. The signature and name of a routine declaration; `classContext` accepts
  // CONSTRUCTOR (its result is that class). False when the text cannot be read.
  struct ParsedHeader {
    TPSName Name;
    TPSParametersDecl Decl;
    bool IsConstructor = false;
  };
  bool ParseDeclaration(std::string_view text, ParamStyle style, TPSCompileTimeClass* classContext, ParsedHeader& out);
  bool ReadRoutineHeader(ParamStyle style, TPSCompileTimeClass* classContext, ParsedHeader& out);
  // Registration helpers.
  TPSRegProc* RegisterProc(std::string_view declaration, ParamStyle style);
  TPSConstant* NewConstant(std::string_view name, TPSType* type, const TPSSourcePos& pos);
  TPSVar* NewVariable(std::string_view name, TPSType* type);
  TPSType* RegisterTypeS(std::string_view name, std::string_view declaration, bool exportName);
  TPSType* RegisterBaseType(std::string_view name, std::uint8_t baseType);
  TPSUndefinedClassType* NewUndefinedClass(std::string_view name);
  std::uint32_t AddExternalProc(TPSRegProc& proc);
  TPSRegProc* NewMemberProc(std::string importDecl, TPSParametersDecl decl);
  void RegisterPredefined();
  // Whether the text can name `identifier` (OnCanName; true without it).
  bool TextCanName(std::string_view identifier);
  // RegisterProc for a predefined routine the text can name, else nothing (null).
  TPSRegProc* RegisterPredefinedProc(std::string_view declaration, ParamStyle style);

  // Per compile.
  TPSPascalParser scriptParser_;
  TPSPascalParser* parser_;
  std::string text_;
  TPSPascalCompilerMessages messages_;
  std::string output_;
  std::string debugOutput_;
  bool compiling_ = false;
  bool hasError_ = false;
  bool parserHadError_ = false;
  int quiet_ = 0;  // > 0 while reading a declaration string: errors fail it without a message
  bool quietFailed_ = false;
  std::string unitName_;
  bool isUnit_ = false;
  std::uint32_t nextTypeNo_ = 0;
  std::uint32_t anonymousCount_ = 0;
  TPSPredefinedTypes predefined_;

  std::vector<std::unique_ptr<TPSType>> types_;
  // The last type of each upper-case name in types_: hosts register thousands of types, and a
  // search from the end for every name read would cost the square of that.
  std::unordered_map<std::string, TPSType*> lastTypeNamed_;
  std::vector<TPSType*> usedTypes_;
  std::vector<std::unique_ptr<TPSProcedure>> procs_;
  int nesting_ = 0;        // levels of NestingLevel now open
  int operatorDepth_ = 0;  // operators of the expression chains now being read
  std::vector<TPSType*> recordsBeingRead_;  // records whose fields are being read, outermost first
  // Script routines by upper-case name (their index in procs_): identifiers are looked up among
  // them all the time, so a large script must not make each lookup slower.
  std::unordered_map<std::string, std::uint32_t> internalProcsByName_;
  void AddInternalProc(std::unique_ptr<TPSInternalProcedure> proc);
  std::vector<std::unique_ptr<TPSRegProc>> regProcs_;
  std::vector<std::unique_ptr<TPSVar>> vars_;
  std::vector<std::unique_ptr<TPSConstant>> constants_;
  // The last host routine and constant of each upper-case name, brought up to date at each lookup:
  // hosts register hundreds of each, and the identifiers of every statement are looked up among
  // them. Entries are indexed as they are found registered, so a host that renames the routine it
  // has just registered (as the class bindings do) is indexed by the new name; one renamed later is
  // indexed again when its old name is next looked up.
  template <class Entry>
  struct LastNamed {
    std::unordered_map<std::string, Entry*> byName;
    std::size_t indexed = 0;  // entries of the list indexed so far
  };
  mutable LastNamed<TPSRegProc> lastRegProcNamed_;
  mutable LastNamed<TPSConstant> lastConstantNamed_;
  std::vector<std::unique_ptr<TPSAttributeType>> attributeTypes_;
  std::vector<std::unique_ptr<TPSCompileTimeClass>> classes_;
  std::vector<std::unique_ptr<TPSInterface>> interfaces_;
  std::vector<std::string> usesList_;
  std::unique_ptr<TPSBlockInfo> globalBlock_;
  TPSLoopState loop_;
  std::uint32_t classCastProc_ = kNoProcNo;
  std::uint32_t classNilProc_ = kNoProcNo;
  TPSAttributes pendingAttributes_;  // read before the declaration they belong to
};

}  // namespace ostrel::front
