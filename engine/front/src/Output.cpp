// Type numbering and the container written at the end of a successful compile (layout in
// ostrel/vm/Bytecode.h).
//
// What must hold: a type is numbered only after its components, so every type entry refers only to
// entries before it; only used types are written, in number order; the main body is procedure 0.

#include <optional>
#include <utility>
#include <vector>

#include "CompilerInternal.h"
#include "ostrel/front/TypeRules.h"
#include "ostrel/vm/ContainerWriter.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;

// Numbers a type after a depth-first walk of its components. For an array of a record holding a
// LongInt and a string, none of them numbered yet, LongInt comes first, then string, the record
// and last the array. The number and the place in usedTypes_ are taken together, so the writer's
// order matches the numbers.
void TPSPascalCompiler::MarkTypeUsed(TPSType* type) {
  TPSType* t = ResolveType(type);
  // Null stands for a missing result or a parameter or element of any type. An alias is resolved
  // first, so its target takes the number. A type already numbered keeps it.
  if (t == nullptr || t->Used) return;
  switch (t->BaseType()) {
    case vm::tcRecord:
      for (const TPSRecordFieldTypeDef& f : static_cast<TPSRecordType*>(t)->Fields) MarkTypeUsed(f.Type);
      break;
    case vm::tcArray:
    case vm::tcStaticArray:
      MarkTypeUsed(static_cast<TPSArrayType*>(t)->ElementType);
      break;
    case vm::tcSet:
      MarkTypeUsed(static_cast<TPSSetType*>(t)->SetType);
      break;
    // The container entry holds just the parameter modes, yet the signature's types are numbered
    // too, so all of them get entries of their own.
    case vm::tcProcPtr: {
      const TPSParametersDecl& decl = static_cast<TPSProceduralType*>(t)->Decl;
      MarkTypeUsed(decl.Result);
      for (const TPSParameterDecl& p : decl.Params) MarkTypeUsed(p.Type);
      break;
    }
    // The other kinds refer to no other type by number: a class is written by name, an interface
    // by its GUID.
    default:
      break;
  }
  t->Used = true;
  t->FinalTypeNo = nextTypeNo_++;
  usedTypes_.push_back(t);
}

// Builds the result's type number, then " @" for a parameter by value or " !" for one by
// reference, each followed by its type number. A function returning type 3 with a value of type 5
// and a reference to type 7 gives "3 @5 !7"; a procedure without parameters gives "-1".
std::string TPSPascalCompiler::ExportDeclaration(const TPSInternalProcedure& proc) {
  const auto number = [](const TPSType* type) {
    const TPSType* t = ResolveType(type);
    // A type never marked used has no entry in the container, so its number must not be written.
    return t != nullptr && t->Used ? std::to_string(t->FinalTypeNo) : std::string("-1");
  };
  std::string decl = proc.Decl.Result != nullptr ? number(proc.Decl.Result) : "-1";
  for (const TPSParameterDecl& p : proc.Decl.Params) {
    decl += p.ByReference() ? " !" : " @";
    decl += number(p.Type);
  }
  return decl;
}

namespace {

// Stops at the first value that cannot be encoded and leaves `to` partly filled; both callers then
// give up the whole output.
bool ToContainerAttributes(const TPSAttributes& from, std::vector<vm::ContainerAttribute>& to) {
  for (const TPSAttribute& a : from) {
    vm::ContainerAttribute& out = to.emplace_back();
    out.TypeName = a.Type->Name.Name;
    for (const TPSConstData& v : a.Values) {
      vm::ContainerAttribute::Value& value = out.Values.emplace_back();
      // Only reads the number, so the value's type must have been through MarkTypeUsed before.
      value.TypeIndex = ResolveType(v.Type)->FinalTypeNo;
      if (!EncodeConstData(v, true, value.Encoded)) return false;
    }
  }
  return true;
}

}  // namespace

// Describes one numbered type for the writer. `t` may move on to the class behind a placeholder,
// while `type` stays the numbered type itself and supplies the name and attributes at the end.
bool TPSPascalCompiler::ContainerTypeOf(const TPSType& type, vm::ContainerType& out) {
  const auto number = [](const TPSType* t) { return ResolveType(t)->FinalTypeNo; };
  const TPSType* t = &type;
  if (t->BaseType() == btUndefinedClass) {
    const auto& undefined = static_cast<const TPSUndefinedClassType&>(*t);
    if (undefined.Resolved == nullptr) return Error(ecUnknownType, undefined.Name.OriginalName);
    t = ResolveType(undefined.Resolved);
  }
  switch (t->BaseType()) {
    case btEnum:
      out = vm::ContainerType::Simple(EnumStorageCode(static_cast<const TPSEnumType&>(*t)));
      break;
    case btTypeValue:
    case vm::tcNotificationVariant:
      out = vm::ContainerType::Simple(vm::tcU32);
      break;
    case vm::tcRecord: {
      std::vector<std::uint32_t> fields;
      // These numbers are all lower than the record's own, because MarkTypeUsed visits the fields
      // first.
      for (const TPSRecordFieldTypeDef& f : static_cast<const TPSRecordType&>(*t).Fields) fields.push_back(number(f.Type));
      out = vm::ContainerType::Record(std::move(fields));
      break;
    }
    case vm::tcArray: {
      const TPSType* element = static_cast<const TPSArrayType&>(*t).ElementType;
      if (element == nullptr) return Error(ecTypeMismatch);  // "any array" has no run-time form
      out = vm::ContainerType::Array(number(element));
      break;
    }
    case vm::tcStaticArray: {
      const auto& a = static_cast<const TPSStaticArrayType&>(*t);
      // The cast wraps a negative lower bound: -1 is carried as 4294967295.
      out = vm::ContainerType::StaticArray(number(a.ElementType), a.Length, static_cast<std::uint32_t>(a.StartOffset));
      break;
    }
    case vm::tcSet:
      out = vm::ContainerType::Set(static_cast<const TPSSetType&>(*t).BitSize());
      break;
    case vm::tcProcPtr: {
      std::string modes = static_cast<const TPSProceduralType&>(*t).Decl.ParamModes();
      if (modes.size() > vm::kMaxShortText) return Error(ecTypeMismatch);
      out = vm::ContainerType::ProcPtr(std::move(modes));
      break;
    }
    case vm::tcClass: {
      const TPSCompileTimeClass* cls = static_cast<const TPSClassType&>(*t).Class;
      out = vm::ContainerType::Class(cls->Name.Name);
      break;
    }
    case vm::tcInterface:
      out = vm::ContainerType::Interface(static_cast<const TPSInterfaceType&>(*t).Interface->Guid);
      break;
    default:
      out = vm::ContainerType::Simple(t->BaseType());
      break;
  }
  if (type.ExportName) out.ExportName = type.Name.Name;
  if (!ToContainerAttributes(type.Attributes, out.Attributes)) return Error(ecTypeMismatch);
  return true;
}

// Writes types, then procedures, then variables, since the later parts refer to type numbers.
// output_ is replaced only when Finish succeeds; any other way out returns false.
bool TPSPascalCompiler::WriteOutput() {
  if (OnBeforeOutput) {
    const bool accepted = Guarded([&] { return OnBeforeOutput(*this); });
    // Tested before the answer, so that an error recorded during the callback is not covered by
    // the general refusal text.
    if (hasError_) return false;
    if (!accepted) return Error(ecCustomError, kOutputRefusedText);
  }
  vm::ContainerWriter writer;
  // The routines lend their code to the writer while it writes, rather than each being copied
  // (most of a large program's output); they get it back however the writing ends.
  struct CodeLoan {
    vm::ContainerWriter& writer;
    std::vector<std::pair<TPSInternalProcedure*, std::uint32_t>> lent;
    // The loan is declared after the writer and so destroyed before it; the code can still be
    // fetched from the writer on every return.
    ~CodeLoan() {
      for (const auto& [proc, index] : lent) proc->Data = std::move(writer.Proc(index).Code);
    }
  } loan{writer, {}};
  std::optional<std::uint32_t> lastPointerType;
  for (const TPSType* t : usedTypes_) {
    vm::ContainerType entry;
    if (!ContainerTypeOf(*t, entry)) return false;
    if (entry.Code == vm::tcPointer) lastPointerType = t->FinalTypeNo;
    writer.AddType(std::move(entry));
  }

  // Each pass of the loop adds exactly one procedure, so the list position serves as the container
  // index. Without a "!MAIN" the value stays kNoMainProc.
  std::uint32_t mainProc = vm::kNoMainProc;
  for (std::size_t i = 0; i < procs_.size(); ++i) {
    std::uint32_t index = 0;
    if (procs_[i]->IsInternal()) {
      auto& p = static_cast<TPSInternalProcedure&>(*procs_[i]);
      if (p.Name.Name == "!MAIN") mainProc = static_cast<std::uint32_t>(i);
      // Noted before the move, which would empty Data anyway. A routine that lent nothing is not
      // entered in the loan, so the single return byte made for it never ends up in its Data.
      const bool empty = p.Data.empty();
      // A routine without statements still returns.
      std::string code = empty ? std::string(1, static_cast<char>(vm::opReturn)) : std::move(p.Data);
      index = writer.AddInternalProc(std::move(code), p.Name.Name, ExportDeclaration(p));
      if (!empty) loan.lent.emplace_back(&p, index);
    } else {
      const TPSRegProc& reg = *static_cast<const TPSExternalProcedure&>(*procs_[i]).RegProc;
      std::optional<std::string> decl;
      if (!reg.ImportDecl.empty()) decl = reg.ImportDecl;
      const std::string name = reg.ExportName ? reg.Name.Name : std::string();
      if (name.size() > vm::kMaxShortText) return Error(ecCustomError, "Routine name too long: " + reg.Name.OriginalName);
      index = writer.AddExternalProc(name, std::move(decl));
    }
    if (!ToContainerAttributes(procs_[i]->Attributes, writer.Proc(index).Attributes)) return Error(ecTypeMismatch);
  }

  for (const auto& v : vars_) {
    std::uint32_t typeNo = ResolveType(v->Type)->FinalTypeNo;
    // A variable saved as a pointer is written with the pointer type's number in place of its own
    // type's.
    if (v->SaveAsPointer && lastPointerType) typeNo = *lastPointerType;
    std::optional<std::string> name;
    if (!v->ExportedName.empty()) name = v->ExportedName;
    writer.AddVar(typeNo, std::move(name));
  }
  writer.SetMainProc(mainProc);

  // The debugger's names: procedures in list order (the main body unnamed), then global variables.
  debugOutput_.push_back('\0');
  // With a main body, a procedure Foo and a variable X the bytes are 0, 1, Foo, 1, 0, 1, X, 1, 0.
  for (const auto& proc : procs_) {
    if (proc->IsInternal()) {
      const auto& p = static_cast<const TPSInternalProcedure&>(*proc);
      if (p.Name.Name != "!MAIN") debugOutput_ += p.Name.OriginalName;
    } else {
      debugOutput_ += static_cast<const TPSExternalProcedure&>(*proc).RegProc->Name.OriginalName;
    }
    debugOutput_.push_back('\x01');
  }
  // The length is given because the text starts with a zero byte and would otherwise count as
  // empty.
  debugOutput_.append(std::string("\x00\x01", 2));
  for (const auto& v : vars_) debugOutput_.append(v->Name.OriginalName).push_back('\x01');
  debugOutput_.push_back('\0');

  try {
    output_ = writer.Finish();
  } catch (const std::exception& e) {
    return Error(ecInternalError, e.what());
  }
  return true;
}

}  // namespace ostrel::front
