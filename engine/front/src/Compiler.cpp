/*
 * Runs one compile from source text to output and holds the services it leans on: messages, quiet
 * parsing and name lookups. Compile resets the state, StartCompile makes the main procedure as
 * procs_[0], CompileText walks the sections token by token, Finish checks what was left open and
 * writes the output, and EndCompile drops the tables. Errors travel as a false return, and the
 * first one recorded stands. Messages and positions follow parser_, which a DeclarationScope can
 * point at a parser of its own.
 */
#include "ostrel/front/Compiler.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <typeinfo>

#include "CompilerInternal.h"
#include "FormatText.h"
#include "TextScan.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;

// ---- Reading declaration strings quietly ------------------------------------------------------------

TPSPascalCompiler::DeclarationScope::DeclarationScope(TPSPascalCompiler& compiler, std::string_view text)
    : compiler_(compiler), savedParser_(compiler.parser_), savedFailed_(compiler.quietFailed_), text_(text) {
  // Errors of the temporary parser only set a flag. They never reach the message list or
  // hasError_, so a bad declaration string does not by itself end the compile.
  parser_.SetOnError([&compiler](TPSPascalParser&, TPSParserErrorKind) { compiler.quietFailed_ = true; });
  // A counter and not a flag, so that scopes can nest: messages come back only when the outermost
  // scope ends.
  ++compiler_.quiet_;
  compiler_.quietFailed_ = false;
  compiler_.parser_ = &parser_;
  parser_.SetText(text_);
}

TPSPascalCompiler::DeclarationScope::DeclarationScope(TPSPascalCompiler& compiler)
    : compiler_(compiler), savedParser_(compiler.parser_), savedFailed_(compiler.quietFailed_) {
  // This form keeps the current parser and only silences messages.
  ++compiler_.quiet_;
  compiler_.quietFailed_ = false;
}

// Puts back the parser and the failure flag of the enclosing scope. A caller must therefore read
// quietFailed_ before the scope ends; afterwards it tells about the outer scope again.
TPSPascalCompiler::DeclarationScope::~DeclarationScope() {
  compiler_.parser_ = savedParser_;
  --compiler_.quiet_;
  compiler_.quietFailed_ = savedFailed_;
}

// ---- Construction and results -----------------------------------------------------------------------

TPSPascalCompiler::TPSPascalCompiler() : parser_(&scriptParser_) {
  scriptParser_.SetOnError([this](TPSPascalParser& parser, TPSParserErrorKind kind) {
    // Set before the early return, so a parser error is noted even when another error has already
    // been recorded.
    parserHadError_ = true;
    if (hasError_) return;
    hasError_ = true;
    messages_.AddError(parser, {}, CompilerErrorForParserError(kind));
  });
}

TPSPascalCompiler::~TPSPascalCompiler() = default;

// An empty output means there is no result. In that case out is left untouched.
bool TPSPascalCompiler::GetOutput(std::string& out) const {
  if (output_.empty()) return false;
  out = output_;
  return true;
}

bool TPSPascalCompiler::GetDebugOutput(std::string& out) const {
  if (debugOutput_.empty()) return false;
  out = debugOutput_;
  return true;
}

void TPSPascalCompiler::Clear() {
  messages_.Clear();
  output_.clear();
  debugOutput_.clear();
}

// ---- Messages -----------------------------------------------------------------------------------------

TPSPascalCompilerError* TPSPascalCompiler::MakeError(std::string moduleName, TPSPascalCompilerErrorType kind,
                                                     std::string param) {
  if (hasError_) return nullptr;  // only the first error is kept: it ends the compile
  hasError_ = true;
  return &messages_.AddError(*parser_, std::move(moduleName), kind, std::move(param));
}

TPSPascalCompilerHint* TPSPascalCompiler::MakeHint(std::string moduleName, TPSPascalCompilerHintType kind,
                                                   std::string param) {
  return &messages_.AddHint(*parser_, std::move(moduleName), kind, std::move(param));
}

TPSPascalCompilerWarning* TPSPascalCompiler::MakeWarning(std::string moduleName, TPSPascalCompilerWarningType kind,
                                                         std::string param) {
  return &messages_.AddWarning(*parser_, std::move(moduleName), kind, std::move(param));
}

// Returns false in every case, so callers can report and leave with a single return statement.
// Inside a quiet scope it only marks the failure.
bool TPSPascalCompiler::Error(TPSPascalCompilerErrorType kind, std::string param) {
  if (quiet_ > 0) {
    quietFailed_ = true;
    return false;
  }
  MakeError({}, kind, std::move(param));
  return false;
}

bool TPSPascalCompiler::ErrorAt(TPSPascalCompilerErrorType kind, std::string param, const TPSSourcePos& at) {
  if (quiet_ > 0) {
    quietFailed_ = true;
    return false;
  }
  // MakeError returns null when an earlier error stands, and that error keeps its own position.
  if (TPSPascalCompilerError* e = MakeError({}, kind, std::move(param))) e->SetCustomPos(at.Pos, at.Row, at.Col);
  return false;
}

void TPSPascalCompiler::HintAt(TPSPascalCompilerHintType kind, std::string param, const TPSSourcePos& at) {
  // Hints raised while a declaration string is being read are dropped, since their positions do
  // not belong to the script.
  if (quiet_ > 0) return;
  MakeHint({}, kind, std::move(param))->SetCustomPos(at.Pos, at.Row, at.Col);
}

TPSSourcePos TPSPascalCompiler::CurrentPos() const {
  return {parser_->TokenPos(), parser_->Row(), parser_->Col()};
}

// EndCompile destroys the tables, so anything registered outside a compile would be lost or refer
// to types that are gone.
void TPSPascalCompiler::RequireCompiling() const {
  if (!compiling_) throw EPSCompilerException(kOutsideCompileText);
}

// Turns the outcome of constant folding into a compile error and returns true only for Ok.
bool TPSPascalCompiler::ReportFold(FoldResult result) {
  switch (result) {
    case FoldResult::Ok: return true;
    case FoldResult::TypeMismatch: return Error(ecTypeMismatch);
    case FoldResult::DivideByZero: return Error(ecDivideByZero);
    case FoldResult::MathError: return Error(ecMathError);
  }
  // Reached only by a value outside the enumeration; the switch returns for all the named ones.
  return Error(ecInternalError, "fold");
}

FoldTypes TPSPascalCompiler::FoldingTypes() const {
  return {predefined_.Boolean, predefined_.String, predefined_.UnicodeString, predefined_.Int64};
}

// ---- The compile --------------------------------------------------------------------------------------

bool TPSPascalCompiler::Compile(std::string text) {
  // Old results go first, so a failed compile cannot leave the output of an earlier one behind.
  messages_.Clear();
  output_.clear();
  debugOutput_.clear();
  unitName_.clear();
  isUnit_ = false;
  hasError_ = false;
  parserHadError_ = false;
  quiet_ = 0;
  quietFailed_ = false;
  nesting_ = 0;
  operatorDepth_ = 0;
  recordsBeingRead_.clear();
  // Messages take their position from parser_, so it must point at the script's parser before
  // anything can fail.
  parser_ = &scriptParser_;
  text_ = std::move(text);
  scriptParser_.SetText(text_);

  bool ok = false;
  try {
    StartCompile();
    ok = CompileText();
  } catch (const std::exception& e) {
    // Error reports through the current parser, and only while quiet_ is 0. Both are reset here so
    // that the exception becomes a recorded error, wherever it was thrown.
    parser_ = &scriptParser_;
    quiet_ = 0;
    Error(ecInternalError, e.what());
  }
  ok = ok && !hasError_;
  if (!ok && !hasError_) Error(ecInternalError, "compile failed");  // rule 2 holds even for our own slips

  if (OnBeforeCleanup) {
    // The handler runs before EndCompile, while types, routines and variables still exist. An
    // error it raises can still turn a good compile into a failed one.
    Guarded([&] {
      OnBeforeCleanup(*this);
      return true;
    });
    ok = ok && !hasError_;
  }
  if (!ok) {
    // With both texts empty, GetOutput and GetDebugOutput return false after a failure.
    output_.clear();
    debugOutput_.clear();
  }
  EndCompile();
  return ok;
}

void TPSPascalCompiler::StartCompile() {
  // Set first, because registrations made from here on check it through RequireCompiling.
  compiling_ = true;
  nextTypeNo_ = 0;
  anonymousCount_ = 0;
  classCastProc_ = kNoProcNo;
  classNilProc_ = kNoProcNo;
  loop_ = TPSLoopState{};
  tryTempDepths_.clear();
  predefined_ = TPSPredefinedTypes{};
  usesList_.clear();
  pendingAttributes_.clear();

  auto main = std::make_unique<TPSInternalProcedure>();
  // Filled in by hand because the search name and the displayed name differ, which Set cannot
  // express. The "!" keeps the name apart from any identifier a script can write.
  main->Name.Name = "!MAIN";
  main->Name.OriginalName = "Main Proc";
  main->Name.Hash = vm::nameHash(main->Name.Name);
  // The block refers to the procedure object, so it is made before the pointer is moved. The
  // object itself stays where it is.
  globalBlock_ = std::make_unique<TPSBlockInfo>(*main, 0, nullptr, TPSBlockType::bkMainBody);
  // Must be the first procedure added: CompileText and Finish take procs_[0] to be the main one.
  AddInternalProc(std::move(main));
}

// Drops what refers to other objects before those objects: the global block goes before procs_,
// and the types go near the end.
void TPSPascalCompiler::EndCompile() {
  globalBlock_.reset();
  pendingAttributes_.clear();
  interfaces_.clear();
  classes_.clear();
  attributeTypes_.clear();
  constants_.clear();
  // The index holds plain pointers and a count of the entries it has seen. Kept past the list, it
  // would point at freed constants and skip the first ones of the next compile.
  lastConstantNamed_ = {};
  vars_.clear();
  regProcs_.clear();
  lastRegProcNamed_ = {};
  procs_.clear();
  internalProcsByName_.clear();
  usedTypes_.clear();
  types_.clear();
  lastTypeNamed_.clear();
  usesList_.clear();
  predefined_ = TPSPredefinedTypes{};
  compiling_ = false;
}

bool TPSPascalCompiler::CompileText() {
  // Comes before the SYSTEM call, so that a handler for that unit can build on the predefined
  // types.
  RegisterPredefined();
  if (!CallUses("SYSTEM", "SYSTEM", CurrentPos())) return false;

  auto& main = static_cast<TPSInternalProcedure&>(*procs_[0]);
  Section section = Section::Start;
  // True both before and after the interface part's uses clause.
  const auto inInterface = [&] {
    return section == Section::InterfacePart || section == Section::InterfaceDeclarations;
  };
  for (;;) {
    // A handler or the parser can record an error without a false return reaching this loop, so it
    // is checked before each token.
    if (hasError_) return false;
    const Tok token = parser_->TokenId();
    // Attributes stand in front of a routine, so ProcessRoutine reads them together with it.
    if (token == AttributeOpenToken) {
      if (!ProcessRoutine(inInterface())) return false;
      continue;
    }
    switch (token) {
      case Tok::ptProgram:
        if (section != Section::Start) return Error(ecBeginExpected);
        parser_->Next();
        if (!Expect(Tok::ptIdentifier, ecIdentifierExpected)) return false;
        if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
        section = Section::AfterProgram;
        break;
      case Tok::ptUnit:
        if (section != Section::Start || !(CompilerOptions & icAllowUnit)) return Error(ecBeginExpected);
        parser_->Next();
        if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
        isUnit_ = true;
        // Copied before Next moves the parser on to another token.
        unitName_ = std::string(parser_->RawToken());
        parser_->Next();
        if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
        section = Section::AfterUnit;
        break;
      case Tok::ptInterface:
        if (section != Section::AfterUnit) return Error(ecBeginExpected);
        parser_->Next();
        section = Section::InterfacePart;
        break;
      case Tok::ptImplementation:
        if (!inInterface()) return Error(ecBeginExpected);
        parser_->Next();
        section = Section::ImplementationPart;
        break;
      case Tok::ptUses:
        if (section != Section::Start && section != Section::AfterProgram && section != Section::AfterUnit &&
            section != Section::InterfacePart) {
          return Error(ecBeginExpected);
        }
        if (!ProcessUses()) return false;
        // Moving the section on is what refuses a second uses clause in the same part.
        section = section == Section::InterfacePart ? Section::InterfaceDeclarations : Section::Declarations;
        break;
      case Tok::ptProcedure:
      case Tok::ptFunction:
        if (!ProcessRoutine(inInterface())) return false;
        break;
      case Tok::ptVar:
        if (!ProcessVarSection(nullptr, kNoProcNo)) return false;
        break;
      case Tok::ptConst:
        if (!ProcessConstSection()) return false;
        break;
      case Tok::ptType:
        if (!ProcessTypeSection(inInterface())) return false;
        break;
      case Tok::ptLabel:
        if (!ProcessLabelSection(main)) return false;
        break;
      case Tok::ptBegin: {
        // Done before the body is compiled, once the declarations that precede it have been read.
        WriteDebugNames(main, 0);
        // block_ is set only while the main body compiles and is cleared on failure too.
        block_ = globalBlock_.get();
        const bool ok = CompileBlock(*globalBlock_);
        block_ = nullptr;
        if (!ok) return false;
        // The text after the final period is not read.
        return Finish();
      }
      case Tok::ptEnd:
        // A unit may end without a main body; a program may do so only with icAllowNoBegin.
        if (!(CompilerOptions & icAllowNoBegin) && !isUnit_) return Error(ecBeginExpected);
        parser_->Next();
        if (parser_->TokenId() != Tok::ptPeriod) return Error(ecPeriodExpected);
        return Finish();
      case Tok::ptEndOfFile:
        if (parserHadError_) return false;
        if (!(CompilerOptions & icAllowNoEnd)) return Error(ecUnexpectedEndOfFile);
        return Finish();
      default:
        return Error(ecBeginExpected);
    }
  }
}

bool TPSPascalCompiler::CallUses(const std::string& upperName, const std::string& asWritten, const TPSSourcePos& at) {
  bool accepted = upperName == "SYSTEM";  // without a handler, the predefined unit is all there is
  // Guarded surrounds the handler call. If the handler records its own error, that one is kept and
  // the unknown-unit error below is not raised.
  if (OnUses) accepted = Guarded([&] { return OnUses(*this, upperName); });
  if (hasError_) return false;
  // A refused unit must not fail the compile silently.
  if (!accepted) return ErrorAt(ecUnknownIdentifier, asWritten, at);
  return true;
}

namespace {

bool IsPredefinedUnit(std::string_view upperName) {
  static constexpr std::string_view kUnits[] = {
      "SYSTEM",   "SYSUTILS", "CLASSES", "MATH",     "STRUTILS", "DATEUTILS", "WINDOWS",  "FORMS",
      "DIALOGS",  "CONTROLS", "STDCTRLS", "EXTCTRLS", "GRAPHICS", "VARIANTS",
  };
  // The table is in upper case, so the caller must pass the upper-case name.
  return std::find(std::begin(kUnits), std::end(kUnits), upperName) != std::end(kUnits);
}

}  // namespace

bool TPSPascalCompiler::ProcessUses() {
  parser_->Next();
  for (;;) {
    if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
    const std::string name(parser_->Token());
    const std::string asWritten(parser_->RawToken());
    // Only names written in the text are listed. The SYSTEM call made by CompileText adds none, so
    // a script may still name that unit once.
    for (const std::string& named : usesList_) {
      if (named == name) return Error(ecDuplicateIdentifier, name);
    }
    usesList_.push_back(name);
    // The predefined unit was imported before the text was read, and with it what the everyday
    // units of Delphi programs hold: naming them imports nothing more.
    if (!IsPredefinedUnit(name) && !CallUses(name, asWritten, CurrentPos())) return false;
    parser_->Next();
    if (parser_->TokenId() == Tok::ptComma) {
      parser_->Next();
      continue;
    }
    if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
    return true;
  }
}

// Closes the compile: labels and forward declarations must be settled, then the export handler has
// its say, and only then are hints given and the output written. Any failure returns before
// WriteOutput.
bool TPSPascalCompiler::Finish() {
  auto& main = static_cast<TPSInternalProcedure&>(*procs_[0]);
  if (!ResolveLabels(main)) return false;
  for (const auto& proc : procs_) {
    if (!proc->IsInternal()) continue;
    const auto& p = static_cast<const TPSInternalProcedure&>(*proc);
    // Placed at the declaration, since the parser already stands at the end of the text.
    if (p.Forward) return ErrorAt(ecUnsatisfiedForward, p.Name.OriginalName, p.DeclPos);
  }
  if (OnExportCheck) {
    // Goes by index, which still holds if the handler, given the compiler, makes procs_ grow.
    for (std::size_t i = 0; i < procs_.size(); ++i) {
      if (!procs_[i]->IsInternal()) continue;
      auto& p = static_cast<TPSInternalProcedure&>(*procs_[i]);
      const std::string decl = ExportDeclaration(p);
      const bool accepted = Guarded([&] { return OnExportCheck(*this, p, decl); });
      if (hasError_) return false;
      if (!accepted) {
        // A routine without a recorded position has its error placed where the parser stands.
        const TPSSourcePos at = p.DeclPos.Pos == kNoPosition ? CurrentPos() : p.DeclPos;
        return ErrorAt(ecCustomError, FormatText(kExportCheckFailedText, {p.Name.OriginalName}), at);
      }
    }
  }
  for (const auto& v : vars_) {
    if (!v->Used) HintAt(TPSPascalCompilerHintType::ehVariableNotUsed, v->Name.Name, v->DeclPos);
  }
  return WriteOutput();
}

// ---- Lookups ------------------------------------------------------------------------------------------

namespace {

// The last entry named `name` (any case) in a list of owned named objects.
template <class List>
auto FindLast(const List& list, std::string_view name) -> decltype(list.back().get()) {
  // Walks from the end, so a later entry hides an earlier one of the same name.
  const std::string upper = UpperCased(name);
  const std::uint32_t hash = vm::nameHash(upper);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->Name.Is(upper, hash)) return it->get();
  }
  return nullptr;
}

// The same through an index of the list by name (see LastNamed), brought up to date first.
template <class List, class Index>
auto FindLastIndexed(const List& list, Index& index, std::string_view name) -> decltype(list.back().get()) {
  // Adds only entries that are new since the last lookup: with 100 indexed and 103 in the list,
  // three are added. Going forwards lets a later entry overwrite an earlier one, which gives the
  // same answer as a search from the end.
  const auto indexFrom = [&](std::size_t from) {
    for (std::size_t i = from; i < list.size(); ++i) index.byName[list[i]->Name.Name] = list[i].get();
    index.indexed = list.size();
  };
  indexFrom(index.indexed);
  const std::string upper = UpperCased(name);
  auto found = index.byName.find(upper);
  if (found != index.byName.end() && found->second->Name.Name != upper) {
    // Renamed after it was indexed: index the whole list again.
    index.byName.clear();
    indexFrom(0);
    found = index.byName.find(upper);
  }
  return found == index.byName.end() ? nullptr : found->second;
}

}  // namespace

// Returns the entry as declared, which may be a link to another type. Use FindType for the type
// behind it.
TPSType* TPSPascalCompiler::FindTypeEntry(std::string_view name) const {
  const auto found = lastTypeNamed_.find(UpperCased(name));
  return found == lastTypeNamed_.end() ? nullptr : found->second;
}

TPSType* TPSPascalCompiler::AddTypeEntry(std::unique_ptr<TPSType> type) {
  TPSType* raw = type.get();
  types_.push_back(std::move(type));
  // The name is taken as it is now, so it must be set before the call. A later type of the same
  // name replaces the earlier one in lookups, while types_ still owns both.
  lastTypeNamed_[raw->Name.Name] = raw;
  return raw;
}

TPSType* TPSPascalCompiler::FindType(std::string_view name) const { return ResolveType(FindTypeEntry(name)); }

// Finds a plain type with this base code or registers an unnamed one.
TPSType* TPSPascalCompiler::FindBaseType(std::uint8_t code) {
  for (const auto& t : types_) {
    const TPSType& type = *t;
    // Classes derived from TPSType can carry the same code along with more data, so only objects
    // of exactly TPSType count.
    if (type.BaseType() == code && typeid(type) == typeid(TPSType)) return t.get();
  }
  TPSName name = AnonymousName();
  return RegisterBaseType(name.OriginalName, code);
}

// The routine's number is the list size before it is added, so the first gets 0. The index and the
// list must change together.
void TPSPascalCompiler::AddInternalProc(std::unique_ptr<TPSInternalProcedure> proc) {
  // A later routine of the same name hides an earlier one, as a search from the end would find it.
  internalProcsByName_[proc->Name.Name] = static_cast<std::uint32_t>(procs_.size());
  procs_.push_back(std::move(proc));
}

// procNo is optional and is written only when the routine is found.
TPSInternalProcedure* TPSPascalCompiler::FindInternalProc(std::string_view name, std::uint32_t* procNo) const {
  const auto it = internalProcsByName_.find(UpperCased(name));
  if (it == internalProcsByName_.end()) return nullptr;
  if (procNo != nullptr) *procNo = it->second;
  return static_cast<TPSInternalProcedure*>(procs_[it->second].get());
}

TPSRegProc* TPSPascalCompiler::FindRegProc(std::string_view name) const {
  return FindLastIndexed(regProcs_, lastRegProcNamed_, name);
}

// Script routines come before registered ones. Finding a registered procedure goes through
// UseRegProc, so this is more than a plain lookup; it returns kNoProcNo if neither exists.
std::uint32_t TPSPascalCompiler::FindProc(std::string_view name) {
  std::uint32_t procNo = kNoProcNo;
  if (FindInternalProc(name, &procNo) != nullptr) return procNo;
  if (TPSRegProc* reg = FindRegProc(name)) return UseRegProc(*reg);
  return kNoProcNo;
}

int TPSPascalCompiler::FindVar(std::string_view name) const {
  const std::string upper = UpperCased(name);
  const std::uint32_t hash = vm::nameHash(upper);
  // Counting down this way visits index 0 and stops before the unsigned value can wrap. An empty
  // list goes straight to -1.
  for (std::size_t i = vars_.size(); i-- > 0;) {
    if (vars_[i]->Name.Is(upper, hash)) return static_cast<int>(i);
  }
  return -1;
}

TPSConstant* TPSPascalCompiler::FindConstant(std::string_view name) const {
  return FindLastIndexed(constants_, lastConstantNamed_, name);
}

TPSAttributeType* TPSPascalCompiler::FindAttributeType(std::string_view name) const {
  return FindLast(attributeTypes_, name);
}

TPSCompileTimeClass* TPSPascalCompiler::FindClass(std::string_view name) const {
  return FindLast(classes_, name);
}

TPSInterface* TPSPascalCompiler::FindInterface(std::string_view name) const {
  // Unlike FindClass, which returns null, an unknown interface name raises an exception.
  if (TPSInterface* found = FindLast(interfaces_, name)) return found;
  throw EPSCompilerException(CompilerExceptionText(kUnknownInterfaceText, std::string(name)));
}

// ---- Duplicate names ------------------------------------------------------------------------------------

namespace {

enum DupGroup : unsigned {
  // One bit per group, so that a row of kDupGroups can combine the places to search.
  kTypes = 1u << 0,
  kRoutines = 1u << 1,
  kGlobals = 1u << 2,
  kConsts = 1u << 3,
  kLocals = 1u << 4,     // the routine's locals and parameters
  kSameGroup = 1u << 5,  // names earlier in the same declaration
  kParams = 1u << 6,     // the signature's other parameters
  kOwnName = 1u << 7,    // the routine's own name
  kLabels = 1u << 8,     // the routine's labels
};

// Indexed by DeclKind.
constexpr unsigned kDupGroups[] = {
    kTypes | kRoutines | kGlobals,                 // type
    kRoutines | kGlobals | kConsts,                // constant
    kTypes | kRoutines | kGlobals | kConsts,       // routine
    kTypes,                                        // enumeration value
    kRoutines | kGlobals | kSameGroup,             // global variable
    kRoutines | kLocals | kSameGroup,              // local variable
    kParams | kOwnName,                            // parameter
    kLabels | kRoutines | kLocals | kSameGroup,    // label
};

}  // namespace

// Looks for the name only in the groups its kind may not clash with. A local variable is checked
// against routines, the routine's own names and its declaration group, so it may hide a global
// variable. Groups that need a scope pointer are skipped when that pointer is null.
bool TPSPascalCompiler::IsDuplicate(DeclKind kind, const TPSName& name, const DupScope& scope) const {
  if (name.Name == "RESULT") return true;  // refused everywhere: it names a function's result
  // The kind is used directly as the row number, so a change to DeclKind needs the same change in
  // the table.
  const unsigned groups = kDupGroups[static_cast<int>(kind)];
  const auto same = [&](const TPSName& other) { return other.Is(name.Name, name.Hash); };
  // Asks for the entry and not the resolved type, since the name is taken whatever it links to.
  if ((groups & kTypes) && FindTypeEntry(name.Name) != nullptr) return true;
  if ((groups & kRoutines) && (FindInternalProc(name.Name) != nullptr || FindRegProc(name.Name) != nullptr)) {
    return true;
  }
  if ((groups & kGlobals) && FindVar(name.Name) >= 0) return true;
  if ((groups & kConsts) && FindConstant(name.Name) != nullptr) return true;
  if ((groups & kLocals) && scope.Proc != nullptr) {
    if (scope.Proc->FindLocal(name.Name) >= 0 || scope.Proc->Decl.FindParam(name.Name) >= 0) return true;
  }
  if ((groups & kLabels) && scope.Proc != nullptr && scope.Proc->FindLabel(name.Name) >= 0) return true;
  if ((groups & kSameGroup) && scope.Group != nullptr) {
    for (const TPSName& n : *scope.Group) {
      if (same(n)) return true;
    }
  }
  if ((groups & kParams) && scope.Params != nullptr && scope.Params->FindParam(name.Name) >= 0) return true;
  if ((groups & kOwnName) && scope.OwnName != nullptr && same(*scope.OwnName)) return true;
  return false;
}

// Reports the name as the script wrote it, while the comparison ignores case.
bool TPSPascalCompiler::CheckNewName(DeclKind kind, const TPSName& name, const DupScope& scope) {
  if (IsDuplicate(kind, name, scope)) return Error(ecDuplicateIdentifier, name.OriginalName);
  return true;
}

}  // namespace ostrel::front
