#pragma once

// Routines, variables and constants as the compiler keeps them during one compile.
//
// What must hold:
// - A registered routine (TPSRegProc) is only a declaration; it becomes an external procedure of
//   the container (TPSExternalProcedure) the first time a script uses it, and ProcNo remembers that
//   procedure's number so that it is created once.
// - Procedure numbers are indexes into the compiler's procedure list; the main body "!MAIN" is
//   always procedure 0.
// - Local variables and temporaries share one list per routine, in stack order: the declared
//   locals first, then temporaries, which are released in reverse order of allocation.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel/front/CompileTypes.h"
#include "ostrel/front/ConstData.h"

namespace ostrel::front {

inline constexpr std::uint32_t kNoProcNo = 0xFFFFFFFF;

// A routine made known by declaration (host functions, the predefined routines, `external`
// routines of the script, and the members of host classes and interfaces once used).
class TPSRegProc {
 public:
  TPSName Name;             // empty for class and interface members
  TPSParametersDecl Decl;
  bool ExportName = true;   // the name is written into the container
  std::string ImportDecl;   // parameter-mode string, or a special importer's text ("class:", ...)
  std::uint32_t ProcNo = kNoProcNo;  // its external procedure, once used
};

class TPSProcedure {
 public:
  virtual ~TPSProcedure() = default;
  TPSProcedure(const TPSProcedure&) = delete;
  TPSProcedure& operator=(const TPSProcedure&) = delete;
  virtual bool IsInternal() const = 0;

  TPSAttributes Attributes;

 protected:
  TPSProcedure() = default;
};

struct TPSProcVar {
  TPSName Name;
  TPSType* Type = nullptr;
  bool Used = false;
  TPSSourcePos DeclPos = kNoSourcePos;
};

struct TPSLabel {
  TPSName Name;
  std::int64_t Position = -1;  // code position once placed, -1 before
  TPSSourcePos DeclPos = kNoSourcePos;
};

// A jump to a label whose offset field waits for the label's position.
struct TPSGotoFixup {
  std::uint32_t Label = 0;       // index into the routine's labels
  std::uint32_t FieldPos = 0;    // position of the 4-byte offset; the offset counts from after it
  TPSSourcePos Pos;              // the goto statement, for messages
};

class TPSInternalProcedure final : public TPSProcedure {
 public:
  bool IsInternal() const override { return true; }

  TPSName Name;
  TPSParametersDecl Decl;
  bool Forward = false;
  bool Exported = false;  // written with EXPORT
  std::string Data;       // the code
  std::vector<TPSProcVar> ProcVars;
  std::vector<TPSLabel> Labels;
  std::vector<TPSGotoFixup> Gotos;
  // Code ranges [first, second) of loops, CASE, WITH and try parts: no goto may cross their
  // borders. Checked against every goto when the routine ends.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> JumpRanges;
  std::uint32_t DeclaredLocals = 0;  // ProcVars beyond this are temporaries
  bool ResultUsed = false;
  TPSSourcePos DeclPos = kNoSourcePos;
  std::uint32_t OutputDeclPosition = 0;  // where its table entry was written

  int FindLocal(std::string_view upperName) const;
  int FindLabel(std::string_view upperName) const;
};

class TPSExternalProcedure final : public TPSProcedure {
 public:
  explicit TPSExternalProcedure(TPSRegProc* regProc) : RegProc(regProc) {}
  bool IsInternal() const override { return false; }

  TPSRegProc* RegProc;
};

class TPSVar {
 public:
  TPSName Name;
  TPSType* Type = nullptr;
  bool Used = false;
  std::string ExportedName;  // empty unless the host exports the variable
  TPSSourcePos DeclPos = kNoSourcePos;
  bool SaveAsPointer = false;  // written with the pointer type (variables that hold host objects)
};

// A named constant. The host fills a registered constant with one of the setters, each of which
// serves only some types and raises EPSCompilerException ("Constant Value Type Mismatch") for the
// others.
class TPSConstant {
 public:
  TPSName Name;
  TPSConstData Value;
  TPSSourcePos DeclPos = kNoSourcePos;

  // The integer types, enumerations, Int64, the floating types, and Currency (value x 10000).
  void SetInt(std::int64_t value);
  void SetUInt(std::uint32_t value) { SetInt(value); }
  // Single, Double, Extended, and Currency (value x 10000, rounded).
  void SetExtended(double value);
  // AnsiString; Char (the first byte, #0 for an empty text); WideString and UnicodeString
  // (converted from UTF-8); WideChar (the first UTF-16 unit, #0 for an empty text).
  void SetString(std::string_view value);

 private:
  std::uint8_t CheckedCode() const;
};

}  // namespace ostrel::front
