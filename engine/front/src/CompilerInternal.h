#pragma once

// Pieces of the compiler shared by its source files.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/front/Compiler.h"
#include "ostrel/vm/ContainerWriter.h"

namespace ostrel::front {

// Stores `v` at `out` as vm::appendU32 writes it (little-endian), so that an instruction's or a
// debug record's several words go to their stream in one append.
inline void StoreU32(char* out, std::uint32_t v) {
  out[0] = static_cast<char>(v);
  out[1] = static_cast<char>(v >> 8);
  out[2] = static_cast<char>(v >> 16);
  out[3] = static_cast<char>(v >> 24);
}

// Top-level states of a script.
enum class TPSPascalCompiler::Section : std::uint8_t {
  Start,
  AfterProgram,
  AfterUnit,
  Declarations,
  InterfacePart,
  InterfaceDeclarations,
  ImplementationPart,
};

// What is being declared decides which names it may not repeat (the duplicate table).
enum class TPSPascalCompiler::DeclKind : std::uint8_t {
  Type,
  Constant,
  Routine,
  EnumValue,
  GlobalVar,
  LocalVar,
  Parameter,
  Label,
};

// How parameter types are read: script routines take a type name or `array of T`; registered
// declarations turn `array of T` into the named open-array types; the simple header parser of the
// predefined routines takes type names only.
enum class TPSPascalCompiler::ParamStyle : std::uint8_t { Script, Registered, Simple };

// The names a new name is compared with, beyond the compiler's own lists.
struct TPSPascalCompiler::DupScope {
  const std::vector<TPSName>* Group = nullptr;   // names earlier in the same declaration
  const TPSParametersDecl* Params = nullptr;     // the signature being read
  const TPSName* OwnName = nullptr;              // the routine whose parameters these are
  const TPSInternalProcedure* Proc = nullptr;    // the routine whose locals and labels count
};

// Reading a declaration string (or part of the script) without messages: an error there only fails
// the reading, and the caller reports the failure its own way. With a text, the reading uses a
// tokenizer of its own over a copy of that text; without, it goes on with the current tokenizer.
class TPSPascalCompiler::DeclarationScope {
 public:
  DeclarationScope(TPSPascalCompiler& compiler, std::string_view text);
  explicit DeclarationScope(TPSPascalCompiler& compiler);
  ~DeclarationScope();
  DeclarationScope(const DeclarationScope&) = delete;
  DeclarationScope& operator=(const DeclarationScope&) = delete;

  bool Failed() const { return compiler_.quietFailed_; }

 private:
  TPSPascalCompiler& compiler_;
  TPSPascalParser* savedParser_;
  bool savedFailed_;
  std::string text_;
  TPSPascalParser parser_;
};

template <class F>
bool TPSPascalCompiler::Guarded(F&& call) {
  try {
    return call();
  } catch (const std::exception& e) {
    Error(TPSPascalCompilerErrorType::ecCustomError, e.what());
  } catch (...) {
    Error(TPSPascalCompilerErrorType::ecCustomError, "Unknown exception");
  }
  return false;
}

template <class T>
T* TPSPascalCompiler::NewType(const TPSName* name) {
  auto type = std::make_unique<T>();
  type->Name = name != nullptr ? *name : AnonymousName();
  T* raw = type.get();
  AddTypeEntry(std::move(type));
  return raw;
}

// One instruction operand, ready to be written (encoding in ostrel/vm/Bytecode.h).
struct TPSPascalCompiler::Operand {
  vm::OperandKind Kind = vm::okVar;
  std::uint32_t A = 0;  // variable reference; okConst: type number
  std::uint32_t B = 0;  // element number, or the index variable's reference
  std::string Encoded;  // okConst: the constant's bytes
};

// Where a value is written: the prepared operand, its type, and the variable it stands for (for
// the aliasing checks; null for a temporary of our own).
struct TPSPascalCompiler::Dest {
  Operand Op;
  TPSType* Type = nullptr;
  const TPSValue* Var = nullptr;
};

// The factors that look like calls but are read by the compiler itself.
enum TPSIntrinsic : int { kIntrinsicChr, kIntrinsicOrd, kIntrinsicSucc, kIntrinsicPred, kIntrinsicAssigned, kNoIntrinsic };

// Whether a value of this type may stand as the condition of IF, WHILE and UNTIL.
bool IsConditionType(const TPSType* type);

// The value of a string literal token: quotes removed, doubled quotes made single.
std::string UnquoteString(std::string_view raw);

}  // namespace ostrel::front
