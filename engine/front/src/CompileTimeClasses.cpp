// Host classes and interfaces, and the external procedures through which scripts reach their
// members.
//
// Import declarations read by the executor's class importer (names upper case, "|" is 0x7C):
//   method or constructor  "class:" CLASS "|" METHOD "|" 0x00 mode-bytes
//   property read          "class:" CLASS "|" PROPERTY "|" u32(index parameters + 1)
//   property write         "class:" CLASS "|" PROPERTY "@|" u32(index parameters + 1)
//   conversion             "class:+"
//   set to nil             "class:-"
//   interface method       "intf:." u32(slot) calling-convention mode-bytes
// where mode-bytes is the parameter-mode string (1 for a result, then 1 per by-reference parameter,
// 0 per value parameter).

#include "CompilerInternal.h"
#include "TextScan.h"

namespace ostrel::front {

// ---- Classes --------------------------------------------------------------------------------------------

TPSCompileTimeClass::TPSCompileTimeClass(TPSPascalCompiler& owner, TPSClassType& type, std::string_view asWritten)
    : Name(asWritten), owner_(&owner), type_(&type) {}

// Parses the declaration with this class as context and files the result as a new item. A
// declaration that fails to parse returns false before an item is made, so the class stays as it
// was. Called outside a compile it throws, through RequireCompiling.
bool TPSCompileTimeClass::RegisterMethod(std::string_view declaration) {
  owner_->RequireCompiling();
  TPSPascalCompiler::ParsedHeader header;
  if (!owner_->ParseDeclaration(declaration, TPSPascalCompiler::ParamStyle::Registered, this, header)) return false;
  std::unique_ptr<TPSDelphiClassItemMethod> item;
  // The header decides the kind of item. Both kinds are method items, so the name and declaration
  // are filled in the same way below.
  if (header.IsConstructor) {
    item = std::make_unique<TPSDelphiClassItemConstructor>(*this);
  } else {
    item = std::make_unique<TPSDelphiClassItemMethod>(*this);
  }
  // The header is local and not read again, so its name and declaration are moved out instead of
  // copied.
  item->Name = std::move(header.Name);
  item->Decl = std::move(header.Decl);
  items_.push_back(std::move(item));
  return true;
}

// Reads types as a list of type names separated by spaces: the first is the property's own type,
// the others are its index parameters in order. "String Integer" gives a String result and one
// Integer parameter named param1. The item joins items_ only at the end, so an unknown type name
// or a list without names returns false and leaves the class unchanged.
bool TPSCompileTimeClass::RegisterProperty(std::string_view name, std::string_view types, TPSPropertyAccess access) {
  owner_->RequireCompiling();
  auto item = std::make_unique<TPSDelphiClassItemProperty>(*this);
  item->Name.Set(name);
  item->Access = access;
  std::size_t pos = 0;
  bool first = true;
  while (pos < types.size()) {
    // Skips one space at a time, so leading, trailing and repeated spaces do no harm.
    if (types[pos] == ' ') {
      ++pos;
      continue;
    }
    // After the last word find returns npos, and min turns that into the end of the text.
    const std::size_t end = std::min(types.find(' ', pos), types.size());
    TPSType* type = owner_->FindType(types.substr(pos, end - pos));
    if (type == nullptr) return false;
    if (first) {
      item->Decl.Result = type;
      first = false;
    } else {
      TPSParameterDecl& param = item->Decl.Params.emplace_back();
      // The parameter is already in the list when its name is made, so numbering starts at param1.
      param.Name.Set("param" + std::to_string(item->Decl.Params.size()));
      param.Type = type;
    }
    pos = end;
  }
  if (first) return false;  // no property type
  items_.push_back(std::move(item));
  return true;
}

// FindItem also searches the ancestors, so an inherited property can be made this class's default.
// The stored pointer does not own the item. It survives growth of items_, because the items are
// held through unique_ptr.
bool TPSCompileTimeClass::SetDefaultProperty(std::string_view name) {
  TPSDelphiClassItem* item = FindItem(UpperCased(name));
  if (item == nullptr || item->Kind() != TPSClassItemKind::Property) return false;
  defaultProperty_ = static_cast<TPSDelphiClassItemProperty*>(item);
  return true;
}

// Searches this class from its newest item back, then each ancestor in turn. A later registration
// therefore hides an earlier one of the same name, and a descendant's member hides an inherited
// one. The name must already be in upper case, since it is hashed and compared as given.
TPSDelphiClassItem* TPSCompileTimeClass::FindItem(std::string_view upperName) const {
  const std::uint32_t hash = vm::nameHash(upperName);
  for (const TPSCompileTimeClass* c = this; c != nullptr; c = c->Parent) {
    for (auto it = c->items_.rbegin(); it != c->items_.rend(); ++it) {
      if ((*it)->Name.Is(upperName, hash)) return it->get();
    }
  }
  return nullptr;
}

// The nearest class with a default property wins, so a descendant's choice overrides the one it
// inherits.
TPSDelphiClassItemProperty* TPSCompileTimeClass::DefaultProperty() const {
  for (const TPSCompileTimeClass* c = this; c != nullptr; c = c->Parent) {
    if (c->defaultProperty_ != nullptr) return c->defaultProperty_;
  }
  return nullptr;
}

// Walks upwards from this class by identity, not by name. A class is compatible with itself and
// its ancestors, but not with its descendants.
bool TPSCompileTimeClass::IsCompatibleWith(const TPSCompileTimeClass& other) const {
  for (const TPSCompileTimeClass* c = this; c != nullptr; c = c->Parent) {
    if (c == &other) return true;
  }
  return false;
}

// ---- Interfaces -----------------------------------------------------------------------------------------

TPSInterface::TPSInterface(TPSPascalCompiler& owner, TPSInterfaceType& type, std::string_view asWritten)
    : Name(asWritten), owner_(&owner), type_(&type) {}

// Appends a method and returns a reference that stays valid while later methods are added, as each
// one has its own allocation.
TPSInterfaceMethod& TPSInterface::AddMethod(std::string_view asWritten, TPSParametersDecl decl,
                                            std::uint8_t callingConvention) {
  auto method = std::make_unique<TPSInterfaceMethod>();
  if (!asWritten.empty()) method->Name.Set(asWritten);
  method->Decl = std::move(decl);
  method->CallingConvention = callingConvention;
  method->Owner = this;
  // Taken before the push, so the first method gets 0. It counts only within this interface;
  // inherited methods are not included.
  method->Index = static_cast<std::uint32_t>(methods_.size());
  methods_.push_back(std::move(method));
  return *methods_.back();
}

bool TPSInterface::RegisterMethod(std::string_view declaration, std::uint8_t callingConvention) {
  owner_->RequireCompiling();
  TPSPascalCompiler::ParsedHeader header;
  if (!owner_->ParseDeclaration(declaration, TPSPascalCompiler::ParamStyle::Registered, nullptr, header)) {
    // The slot stays taken, so the later methods keep their slots; without a name nothing calls it.
    AddMethod({}, {}, callingConvention);
    return false;
  }
  AddMethod(header.Name.OriginalName, std::move(header.Decl), callingConvention);
  return true;
}

// Takes up a slot with an unnamed, empty method, so that the methods registered after it keep
// their right positions.
void TPSInterface::RegisterDummyMethod() { AddMethod({}, {}, cdRegister); }

TPSInterfaceMethod* TPSInterface::FindMethod(std::string_view upperName) const {
  // Slots made without a name are in the same list. Turning away an empty search keeps it from
  // returning one of them.
  if (upperName.empty()) return nullptr;
  const std::uint32_t hash = vm::nameHash(upperName);
  for (const TPSInterface* i = this; i != nullptr; i = i->Parent) {
    for (auto it = i->methods_.rbegin(); it != i->methods_.rend(); ++it) {
      if ((*it)->Name.Is(upperName, hash)) return it->get();
    }
  }
  return nullptr;
}

// Starts at Parent, so the interface's own methods are left out. With 3 methods in the parent and
// 2 in the grandparent the result is 5.
std::uint32_t TPSInterface::InheritedMethodCount() const {
  std::uint32_t count = 0;
  for (const TPSInterface* i = Parent; i != nullptr; i = i->Parent) count += static_cast<std::uint32_t>(i->methods_.size());
  return count;
}

// Holds for the interface itself and its ancestors, compared by identity.
bool TPSInterface::IsCompatibleWith(const TPSInterface& other) const {
  for (const TPSInterface* i = this; i != nullptr; i = i->Parent) {
    if (i == &other) return true;
  }
  return false;
}

// ---- Member procedures ----------------------------------------------------------------------------------

TPSRegProc* TPSPascalCompiler::NewMemberProc(std::string importDecl, TPSParametersDecl decl) {
  // regProcs_ owns the procedure and the caller gets a plain pointer, which is good until
  // EndCompile clears that list.
  auto proc = std::make_unique<TPSRegProc>();
  proc->ExportName = false;  // bound through its import declaration, not by name
  proc->Decl = std::move(decl);
  proc->ImportDecl = std::move(importDecl);
  regProcs_.push_back(std::move(proc));
  return regProcs_.back().get();
}

// Returns the number of the external procedure behind a class member, adding it on first use and
// keeping the number in the item. Repeated uses share one procedure, and a member the script never
// touches adds none. A method ADD of TLIST with a result and one value parameter is imported as
// "class:TLIST|ADD|" followed by the bytes 00 01 00.
std::uint32_t TPSPascalCompiler::UseClassItem(TPSDelphiClassItem& item, bool propertyWrite) {
  const std::string prefix = "class:" + item.Owner().Name.Name + "|" + item.Name.Name;
  // Constructors take this branch as well. propertyWrite has no effect here.
  if (item.Kind() != TPSClassItemKind::Property) {
    auto& method = static_cast<TPSDelphiClassItemMethod&>(item);
    if (method.ProcNo == kNoProcNo) {
      std::string decl = prefix + "|";
      // Pushed on its own because a zero byte inside a string literal would end the text when it
      // is appended.
      decl.push_back('\0');
      decl += item.Decl.ParamModes();
      method.ProcNo = AddExternalProc(*NewMemberProc(std::move(decl), item.Decl));
    }
    return method.ProcNo;
  }
  auto& property = static_cast<TPSDelphiClassItemProperty&>(item);
  // Reading and writing use the same count: a property with one index parameter gives 2, a plain
  // one gives 1.
  const auto argumentCount = static_cast<std::uint32_t>(item.Decl.Params.size() + 1);
  if (!propertyWrite) {
    if (property.ReadProcNo == kNoProcNo) {
      std::string decl = prefix + "|";
      vm::appendU32(decl, argumentCount);
      property.ReadProcNo = AddExternalProc(*NewMemberProc(std::move(decl), item.Decl));
    }
    return property.ReadProcNo;
  }
  if (property.WriteProcNo == kNoProcNo) {
    std::string decl = prefix + "@|";
    vm::appendU32(decl, argumentCount);
    // The write side takes the index arguments, then the value.
    TPSParametersDecl writeDecl;
    // Result stays unset, so the write side is a procedure. The property's type moves to the last
    // parameter instead.
    writeDecl.Params = item.Decl.Params;
    TPSParameterDecl& value = writeDecl.Params.emplace_back();
    value.Name.Set("Value");
    value.Type = item.Decl.Result;
    property.WriteProcNo = AddExternalProc(*NewMemberProc(std::move(decl), std::move(writeDecl)));
  }
  return property.WriteProcNo;
}

// Works like UseClassItem, with the number kept in the method. The declaration holds the slot and
// no name, so a change in the order of registration changes what the script calls.
std::uint32_t TPSPascalCompiler::UseInterfaceMethod(TPSInterfaceMethod& method) {
  if (method.ProcNo == kNoProcNo) {
    std::string decl = "intf:.";
    vm::appendU32(decl, method.Owner->SlotOf(method));
    decl.push_back(static_cast<char>(method.CallingConvention));
    decl += method.Decl.ParamModes();
    method.ProcNo = AddExternalProc(*NewMemberProc(std::move(decl), method.Decl));
  }
  return method.ProcNo;
}

// One procedure serves all class conversions in a compile; StartCompile resets its number.
std::uint32_t TPSPascalCompiler::UseClassCastProc() {
  if (classCastProc_ == kNoProcNo) {
    // The result is the conversion's target type, which differs per use: callers type it.
    TPSParametersDecl decl;
    TPSParameterDecl& value = decl.Params.emplace_back();
    value.Name.Set("Value");
    TPSParameterDecl& typeNo = decl.Params.emplace_back();
    typeNo.Name.Set("TypeNo");
    typeNo.Type = predefined_.LongWord;
    classCastProc_ = AddExternalProc(*NewMemberProc("class:+", std::move(decl)));
  }
  return classCastProc_;
}

// Shared by all uses in a compile, like the conversion procedure.
std::uint32_t TPSPascalCompiler::UseClassNilProc() {
  if (classNilProc_ == kNoProcNo) {
    TPSParametersDecl decl;
    TPSParameterDecl& var = decl.Params.emplace_back();
    var.Name.Set("VarNo");
    // By reference, since the procedure has to change the caller's variable and not a copy.
    var.Mode = TPSParameterMode::pmInOut;
    classNilProc_ = AddExternalProc(*NewMemberProc("class:-", std::move(decl)));
  }
  return classNilProc_;
}

}  // namespace ostrel::front
