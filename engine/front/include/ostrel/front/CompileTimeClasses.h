#pragma once

// Host classes and interfaces as scripts see them at compile time.
//
// What must hold:
// - Classes and interfaces belong to the compiler that registered them and live until the end of
//   that compile.
// - A member becomes an external procedure of the container only when a script uses it; the
//   member remembers that procedure's number (kNoProcNo until then), so each is created once.
// - An interface method's slot is its index in its own list plus the method count of all
//   ancestors; a method whose declaration could not be read keeps its slot but has no name, so no
//   script can reach it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/front/CompileTypes.h"
#include "ostrel/front/Procedures.h"
#include "ostrel/vm/Interface.h"

namespace ostrel::front {

class TPSPascalCompiler;

enum class TPSClassItemKind : std::uint8_t { Method, Constructor, Property };

// Property access modes.
enum class TPSPropertyAccess : std::uint8_t {
  ReadWrite = 0,
  ReadOnly = 1,
  WriteOnly = 2,
};

class TPSDelphiClassItem {
 public:
  virtual ~TPSDelphiClassItem() = default;
  TPSDelphiClassItem(const TPSDelphiClassItem&) = delete;
  TPSDelphiClassItem& operator=(const TPSDelphiClassItem&) = delete;

  TPSClassItemKind Kind() const { return kind_; }
  TPSCompileTimeClass& Owner() const { return *owner_; }

  TPSName Name;
  // Methods: the declared signature (a constructor's result is its class). Properties: the
  // result is the property type, the parameters are the index parameters.
  TPSParametersDecl Decl;

 protected:
  TPSDelphiClassItem(TPSClassItemKind kind, TPSCompileTimeClass& owner) : kind_(kind), owner_(&owner) {}

 private:
  TPSClassItemKind kind_;
  TPSCompileTimeClass* owner_;
};

class TPSDelphiClassItemMethod : public TPSDelphiClassItem {
 public:
  explicit TPSDelphiClassItemMethod(TPSCompileTimeClass& owner)
      : TPSDelphiClassItem(TPSClassItemKind::Method, owner) {}
  std::uint32_t ProcNo = kNoProcNo;

 protected:
  TPSDelphiClassItemMethod(TPSClassItemKind kind, TPSCompileTimeClass& owner) : TPSDelphiClassItem(kind, owner) {}
};

class TPSDelphiClassItemConstructor final : public TPSDelphiClassItemMethod {
 public:
  explicit TPSDelphiClassItemConstructor(TPSCompileTimeClass& owner)
      : TPSDelphiClassItemMethod(TPSClassItemKind::Constructor, owner) {}
};

class TPSDelphiClassItemProperty final : public TPSDelphiClassItem {
 public:
  explicit TPSDelphiClassItemProperty(TPSCompileTimeClass& owner)
      : TPSDelphiClassItem(TPSClassItemKind::Property, owner) {}
  TPSPropertyAccess Access = TPSPropertyAccess::ReadWrite;
  std::uint32_t ReadProcNo = kNoProcNo;
  std::uint32_t WriteProcNo = kNoProcNo;
};

class TPSCompileTimeClass {
 public:
  TPSCompileTimeClass(TPSPascalCompiler& owner, TPSClassType& type, std::string_view asWritten);
  TPSCompileTimeClass(const TPSCompileTimeClass&) = delete;
  TPSCompileTimeClass& operator=(const TPSCompileTimeClass&) = delete;

  TPSName Name;
  TPSCompileTimeClass* Parent = nullptr;
  TPSClassType& Type() const { return *type_; }
  TPSPascalCompiler& Compiler() const { return *owner_; }
  bool IsAbstract = false;  // constructing it gives a warning

  // Reads a declaration string ("procedure Free", "function Add(S: string): Integer",
  // "constructor Create(AOwner: TComponent); virtual") and adds a method or constructor; false
  // when the text cannot be read. Raises EPSCompilerException outside a compile.
  bool RegisterMethod(std::string_view declaration);
  // `types`: the property type, then one type name per index parameter, separated by spaces. The
  // index parameters are named "param1", "param2", ...; false when a type is unknown.
  bool RegisterProperty(std::string_view name, std::string_view types, TPSPropertyAccess access);
  // Names the indexed property that a plain index on an object uses; false when the class (or an
  // ancestor) has no property of that name.
  bool SetDefaultProperty(std::string_view name);

  // The member named `upperName` of this class or the nearest ancestor that has one.
  TPSDelphiClassItem* FindItem(std::string_view upperName) const;
  // The default property of this class or the nearest ancestor that names one.
  TPSDelphiClassItemProperty* DefaultProperty() const;
  // Whether this class is `other` or descends from it.
  bool IsCompatibleWith(const TPSCompileTimeClass& other) const;

  std::size_t ItemCount() const { return items_.size(); }
  TPSDelphiClassItem& Item(std::size_t i) const { return *items_[i]; }

 private:
  TPSPascalCompiler* owner_;
  TPSClassType* type_;
  std::vector<std::unique_ptr<TPSDelphiClassItem>> items_;
  TPSDelphiClassItemProperty* defaultProperty_ = nullptr;
};

struct TPSInterfaceMethod {
  TPSName Name;  // empty for slots that only hold a place
  TPSParametersDecl Decl;
  std::uint8_t CallingConvention = 0;
  std::uint32_t ProcNo = kNoProcNo;
  TPSInterface* Owner = nullptr;
  std::uint32_t Index = 0;  // position in the owner's own list
};

// Calling-convention bytes, as named in external clauses.
enum TPSCallingConvention : std::uint8_t { cdRegister = 0, cdPascal = 1, cdCdecl = 2, cdStdCall = 3 };

class TPSInterface {
 public:
  TPSInterface(TPSPascalCompiler& owner, TPSInterfaceType& type, std::string_view asWritten);
  TPSInterface(const TPSInterface&) = delete;
  TPSInterface& operator=(const TPSInterface&) = delete;

  TPSName Name;
  vm::Guid Guid;
  TPSInterface* Parent = nullptr;
  TPSInterfaceType& Type() const { return *type_; }

  // Reads a declaration string and appends a method. When the text cannot be read the slot is
  // still taken (by a method without a name) and the result is false. Raises EPSCompilerException
  // outside a compile.
  bool RegisterMethod(std::string_view declaration, std::uint8_t callingConvention);
  // Appends a method that only occupies a slot.
  void RegisterDummyMethod();

  // The method named `upperName` here or in the nearest ancestor, or null.
  TPSInterfaceMethod* FindMethod(std::string_view upperName) const;
  // Number of methods of all ancestors: the slot of this interface's first method.
  std::uint32_t InheritedMethodCount() const;
  // The method's slot in the host interface's method table.
  std::uint32_t SlotOf(const TPSInterfaceMethod& method) const {
    return method.Owner->InheritedMethodCount() + method.Index;
  }
  // Whether this interface is `other` or descends from it.
  bool IsCompatibleWith(const TPSInterface& other) const;

  std::size_t MethodCount() const { return methods_.size(); }
  TPSInterfaceMethod& Method(std::size_t i) const { return *methods_[i]; }

  // Appends a method read elsewhere (script interface declarations).
  TPSInterfaceMethod& AddMethod(std::string_view asWritten, TPSParametersDecl decl, std::uint8_t callingConvention);

 private:
  TPSPascalCompiler* owner_;
  TPSInterfaceType* type_;
  std::vector<std::unique_ptr<TPSInterfaceMethod>> methods_;
};

}  // namespace ostrel::front
