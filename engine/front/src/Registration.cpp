// The host's registration calls: routines, types, constants, variables, classes, interfaces and
// attribute types, added by declaration string while a compile runs.
//
// Every call first checks that a compile is running; failures raise EPSCompilerException with the
// texts of CompilerException.h. The duplicate checks that AllowDuplicateRegister may switch off are
// the ones a host repeating its registrations would trip over; the others always run.

#include "CompilerInternal.h"
#include "TextScan.h"
#include "ostrel/front/TypeRules.h"

namespace ostrel::front {

namespace {

[[noreturn]] void Raise(const char* text, std::string_view param) {
  throw EPSCompilerException(CompilerExceptionText(text, std::string(param)));
}

}  // namespace

// ---- Routines -----------------------------------------------------------------------------------------

TPSRegProc* TPSPascalCompiler::RegisterProc(std::string_view declaration, ParamStyle style) {
  RequireCompiling();
  ParsedHeader header;
  if (!ParseDeclaration(declaration, style, nullptr, header)) Raise(kUnableToRegisterFunctionText, declaration);
  // A script routine of the same name counts as a duplicate here, not just another host routine.
  if (!AllowDuplicateRegister &&
      (FindRegProc(header.Name.Name) != nullptr || FindInternalProc(header.Name.Name) != nullptr)) {
    Raise(kDuplicateIdentifierText, header.Name.OriginalName);
  }
  auto proc = std::make_unique<TPSRegProc>();
  proc->Name = std::move(header.Name);
  proc->Decl = std::move(header.Decl);
  proc->ExportName = true;
  // Read from proc->Decl because header.Decl has been moved from by now.
  proc->ImportDecl = proc->Decl.ParamModes();
  regProcs_.push_back(std::move(proc));
  // The list holds pointers to the routines, so the address returned here stays valid when later
  // registrations make the list grow.
  return regProcs_.back().get();
}

TPSRegProc* TPSPascalCompiler::AddDelphiFunction(std::string_view declaration) {
  return RegisterProc(declaration, ParamStyle::Registered);
}

TPSRegProc* TPSPascalCompiler::AddFunction(std::string_view header) { return RegisterProc(header, ParamStyle::Simple); }

// Appends an entry to the procedure table and stores its index in the routine as ProcNo. Each call
// adds another entry, so code that may meet the same routine twice goes through UseRegProc
// instead.
std::uint32_t TPSPascalCompiler::AddExternalProc(TPSRegProc& proc) {
  procs_.push_back(std::make_unique<TPSExternalProcedure>(&proc));
  proc.ProcNo = static_cast<std::uint32_t>(procs_.size() - 1);
  return proc.ProcNo;
}

// Gives a registered routine its place in the procedure table at first use. Later uses find ProcNo
// set and get the same number, so a routine called ten times still has one entry, and one that is
// registered but not used has none.
std::uint32_t TPSPascalCompiler::UseRegProc(TPSRegProc& proc) {
  return proc.ProcNo != kNoProcNo ? proc.ProcNo : AddExternalProc(proc);
}

// ---- Types --------------------------------------------------------------------------------------------

TPSType* TPSPascalCompiler::RegisterBaseType(std::string_view name, std::uint8_t baseType) {
  // Types that need fields of their own are built as their own class by the switch; the plain ones
  // share TPSType. A code in neither group gives null, and it is up to the caller to report it, as
  // AddType does.
  const TPSName typeName(name);
  switch (baseType) {
    case vm::tcVariant: return NewType<TPSVariantType>(&typeName);
    case btEnum: return NewType<TPSEnumType>(&typeName);
    case vm::tcProcPtr: return NewType<TPSProceduralType>(&typeName);  // "procedure": no parameters
    case vm::tcArray: return NewType<TPSArrayType>(&typeName);         // no element type: any array
    default: break;
  }
  // The two range tests rely on the numeric order of the type codes, so a code added inside
  // tcU8..tcAnsiString or tcS64..tcWideChar is accepted as a simple type without any change here.
  const bool simple = (baseType >= vm::tcU8 && baseType <= vm::tcAnsiString) || baseType == vm::tcPointer ||
                      baseType == vm::tcPChar || (baseType >= vm::tcS64 && baseType <= vm::tcWideChar) ||
                      baseType == vm::tcCurrency || baseType == vm::tcNotificationVariant ||
                      baseType == vm::tcUnicodeString || baseType == btTypeValue;
  if (!simple) return nullptr;
  auto type = std::make_unique<TPSType>(baseType);
  type->Name = typeName;
  return AddTypeEntry(std::move(type));
}

TPSType* TPSPascalCompiler::AddType(std::string_view name, std::uint8_t baseType) {
  RequireCompiling();
  if (!AllowDuplicateRegister && FindTypeEntry(name) != nullptr) Raise(kDuplicateIdentifierText, name);
  TPSType* type = RegisterBaseType(name, baseType);
  if (type == nullptr) Raise(kInvalidTypeText, name);
  return type;
}

TPSType* TPSPascalCompiler::RegisterTypeS(std::string_view name, std::string_view declaration, bool exportName) {
  const TPSName typeName(name);
  TPSType* type = nullptr;
  {
    // Parses the declaration text in a scope of its own. A type may come back although an error
    // was recorded on the way, so Failed is asked while the scope still exists and turns such a
    // result into null. The braces end the scope before the type is marked below.
    DeclarationScope scope(*this, declaration);
    type = ReadType(&typeName, kNoSourcePos);
    if (scope.Failed()) type = nullptr;
  }
  if (type != nullptr) {
    type->ExportName = exportName;
    type->DeclPos = kNoSourcePos;
  }
  return type;
}

TPSType* TPSPascalCompiler::AddTypeS(std::string_view name, std::string_view declaration) {
  RequireCompiling();
  // The name is checked before the text is parsed, so a refused duplicate does not get as far as
  // creating a type.
  if (!AllowDuplicateRegister && FindTypeEntry(name) != nullptr) Raise(kDuplicateIdentifierText, name);
  TPSType* type = RegisterTypeS(name, declaration, true);
  if (type == nullptr) Raise(kUnableToRegisterTypeText, name);
  return type;
}

TPSType* TPSPascalCompiler::AddTypeCopy(std::string_view name, TPSType* type) {
  RequireCompiling();
  if (type == nullptr) Raise(kInvalidTypeText, name);
  if (!AllowDuplicateRegister && FindTypeEntry(name) != nullptr) Raise(kDuplicateIdentifierText, name);
  const TPSName typeName(name);
  // The new name is a link to the given type, not a second copy of it: both names lead to the same
  // type object once the link is resolved.
  auto* link = NewType<TPSTypeLink>(&typeName);
  link->LinkTypeNo = type;
  return link;
}

TPSType* TPSPascalCompiler::AddTypeCopyN(std::string_view name, std::string_view typeName) {
  RequireCompiling();
  // An unknown typeName arrives as null in AddTypeCopy, which raises the invalid type error with
  // the new name, not with the name that was missing.
  return AddTypeCopy(name, FindTypeEntry(typeName));
}

TPSUndefinedClassType* TPSPascalCompiler::NewUndefinedClass(std::string_view name) {
  const TPSName typeName(name);
  auto* type = NewType<TPSUndefinedClassType>(&typeName);
  // Keeps the name in the form TPSName gives it, because AddClassN compares exactly this text when
  // it looks for placeholders to resolve.
  type->ClassName = typeName.Name;
  return type;
}

TPSType* TPSPascalCompiler::AddUndefinedClassType(std::string_view name) {
  RequireCompiling();
  // Asking again for a name is no error here. A registered class comes first, then an existing
  // type entry of whatever kind, which includes an earlier placeholder; a new placeholder is made
  // when both searches fail.
  if (TPSCompileTimeClass* cls = FindClass(name)) return &cls->Type();
  if (TPSType* existing = FindTypeEntry(name)) return existing;
  return NewUndefinedClass(name);
}

// ---- Constants and variables ----------------------------------------------------------------------------

TPSConstant* TPSPascalCompiler::NewConstant(std::string_view name, TPSType* type, const TPSSourcePos& pos) {
  auto constant = std::make_unique<TPSConstant>();
  constant->Name.Set(name);
  constant->Value = ZeroConst(type);
  constant->DeclPos = pos;
  constants_.push_back(std::move(constant));
  return constants_.back().get();
}

TPSConstant* TPSPascalCompiler::AddConstant(std::string_view name, TPSType* type) {
  RequireCompiling();
  // A null type is refused before NewConstant, which builds the starting value from the type.
  if (type == nullptr) Raise(kUnableToRegisterConstText, name);
  if (!AllowDuplicateRegister && IsDuplicate(DeclKind::Constant, TPSName(name), {})) {
    Raise(kDuplicateIdentifierText, name);
  }
  return NewConstant(name, type, kNoSourcePos);
}

TPSConstant* TPSPascalCompiler::AddConstantN(std::string_view name, std::string_view typeName) {
  RequireCompiling();
  TPSType* type = FindType(typeName);
  if (type == nullptr) Raise(kUnableToRegisterConstText, name);
  return AddConstant(name, type);
}

TPSVar* TPSPascalCompiler::NewVariable(std::string_view name, TPSType* type) {
  RequireCompiling();
  if (type == nullptr) Raise(kInvalidVariableTypeText, name);
  // Two host variables of one name could not both be found at run time: always refused.
  if (FindVar(name) >= 0) Raise(kDuplicateIdentifierText, name);
  auto var = std::make_unique<TPSVar>();
  var->Name.Set(name);
  var->Type = type;
  var->ExportedName = var->Name.Name;
  // A host variable marks its type as used when it is registered, whether or not a script goes on
  // to mention the variable.
  MarkTypeUsed(type);
  vars_.push_back(std::move(var));
  return vars_.back().get();
}

TPSVar* TPSPascalCompiler::AddVariable(std::string_view name, TPSType* type) { return NewVariable(name, type); }

TPSVar* TPSPascalCompiler::AddVariableN(std::string_view name, std::string_view typeName) {
  RequireCompiling();
  return NewVariable(name, FindType(typeName));
}

TPSVar* TPSPascalCompiler::AddUsedVariable(std::string_view name, TPSType* type) {
  TPSVar* var = NewVariable(name, type);
  // Set at registration, so the variable counts as used even if the script has no reference to it;
  // otherwise UseVariable sets the flag when an expression names a global.
  var->Used = true;
  return var;
}

TPSVar* TPSPascalCompiler::AddUsedVariableN(std::string_view name, std::string_view typeName) {
  RequireCompiling();
  return AddUsedVariable(name, FindType(typeName));
}

// ---- Classes and interfaces -----------------------------------------------------------------------------

TPSCompileTimeClass* TPSPascalCompiler::AddClassN(TPSCompileTimeClass* parent, std::string_view name) {
  RequireCompiling();
  if (TPSCompileTimeClass* existing = FindClass(name)) {
    // A class that already has a parent counts as complete. A repeat returns it unchanged and
    // ignores the parent passed in, or raises a duplicate when repeats are not allowed.
    if (existing->Parent != nullptr) {
      if (!AllowDuplicateRegister) Raise(kDuplicateIdentifierText, name);
      return existing;  // registering a class again gives the one scripts already see
    }
    // A class registered before its parent was known: completed now. A parent that descends from
    // the class itself would make the class its own ancestor.
    for (const TPSCompileTimeClass* p = parent; p != nullptr; p = p->Parent) {
      if (p == existing) Raise(kDuplicateIdentifierText, name);
    }
    existing->Parent = parent;
    return existing;
  }
  const TPSName typeName(name);
  auto* type = NewType<TPSClassType>(&typeName);
  type->ExportName = true;
  auto cls = std::make_unique<TPSCompileTimeClass>(*this, *type, name);
  cls->Parent = parent;
  // Type and class point at each other. The type has to exist first because the class is built on
  // it, and the pointer back must be taken before the class is moved into the list.
  type->Class = cls.get();
  classes_.push_back(std::move(cls));
  // Placeholders made earlier for this name are pointed at the real class type, so what was
  // declared with the placeholder can reach the class.
  for (const auto& t : types_) {
    if (t->BaseType() == btUndefinedClass) {
      auto& undefined = static_cast<TPSUndefinedClassType&>(*t);
      if (undefined.ClassName == typeName.Name) undefined.Resolved = type;
    }
  }
  return type->Class;
}

TPSInterface* TPSPascalCompiler::AddInterface(TPSInterface* parent, const vm::Guid& guid, std::string_view name) {
  RequireCompiling();
  if (TPSType* existing = FindTypeEntry(name)) {
    if (existing->BaseType() == vm::tcInterface) {
      TPSInterface* iface = static_cast<TPSInterfaceType*>(existing)->Interface;
      // Repeating an interface updates its GUID and parent in place, whatever
      // AllowDuplicateRegister says, so pointers to it stay good. The walk starts at the new
      // parent itself, which refuses both an interface as its own parent and a longer circle such
      // as A under B under A.
      for (const TPSInterface* p = parent; p != nullptr; p = p->Parent) {
        if (p == iface) Raise(kDuplicateIdentifierText, name);
      }
      iface->Guid = guid;
      iface->Parent = parent;
      return iface;
    }
    // The name belongs to a type that is not an interface. With duplicates allowed, a new
    // interface is registered beside it.
    if (!AllowDuplicateRegister) Raise(kDuplicateIdentifierText, name);
  }
  return NewInterface(TPSName(name), parent, guid);
}

TPSAttributeType* TPSPascalCompiler::AddAttributeType(std::string_view name) {
  RequireCompiling();
  if (!AllowDuplicateRegister && FindAttributeType(name) != nullptr) Raise(kDuplicateIdentifierText, name);
  auto type = std::make_unique<TPSAttributeType>();
  type->Name.Set(name);
  attributeTypes_.push_back(std::move(type));
  return attributeTypes_.back().get();
}

}  // namespace ostrel::front
