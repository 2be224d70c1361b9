// The executor's error codes (TIFException) and their texts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel::vm {

// X(member, value, text). "%s" in a text stands for the error's parameter.
#define OSTREL_EXEC_ERRORS(X)                                         \
  X(ErNoError, 0, "No Error")                                         \
  X(erCannotImport, 1, "Cannot Import %s")                            \
  X(erInvalidType, 2, "Invalid Type")                                 \
  X(ErInternalError, 3, "Internal error")                             \
  X(erInvalidHeader, 4, "Invalid Header")                             \
  X(erInvalidOpcode, 5, "Invalid Opcode")                             \
  X(erInvalidOpcodeParameter, 6, "Invalid Opcode Parameter")          \
  X(erNoMainProc, 7, "no Main Proc")                                  \
  X(erOutOfGlobalVarsRange, 8, "Out of Global Vars range")            \
  X(erOutOfProcRange, 9, "Out of Proc Range")                         \
  X(ErOutOfRange, 10, "Out Of Range")                                 \
  X(erOutOfStackRange, 11, "Out Of Stack Range")                      \
  X(ErTypeMismatch, 12, "Type Mismatch")                              \
  X(erUnexpectedEof, 13, "Unexpected End Of File")                    \
  X(erVersionError, 14, "Version error")                              \
  X(ErDivideByZero, 15, "divide by Zero")                             \
  X(ErMathError, 16, "Math error")                                    \
  X(erCouldNotCallProc, 17, "Could not call proc")                    \
  X(erOutofRecordRange, 18, "Out of Record Fields Range")             \
  X(erOutOfMemory, 19, "Out Of Memory")                               \
  X(erException, 20, "Exception: %s")                                 \
  X(erNullPointerException, 21, "Null Pointer Exception")             \
  X(erNullVariantError, 22, "Null variant error")                     \
  X(erInterfaceNotSupported, 23, "Interface not supported")           \
  X(erCustomError, 24, "%s")

#define OSTREL_ERROR_ROW(name, value, text) name = value,
enum TIFException : uint8_t { OSTREL_EXEC_ERRORS(OSTREL_ERROR_ROW) };
#undef OSTREL_ERROR_ROW

inline constexpr int kExecErrorCount = 25;
static_assert(erCustomError == kExecErrorCount - 1);

// The text of a code, "%s" still in it; nullptr for values outside the table.
const char* exceptionTemplate(uint8_t code);

// The message for a code and its parameter, as the script's ExceptionToString gives it: "%s" is
// replaced by the parameter literally (a parameter is never used as a format); "Could not call
// proc" gains " (parameter)" when a parameter is given; erCustomError is the parameter itself.
std::string exceptionToString(uint8_t code, std::string_view param);

// Raised by value routines called with an unsuitable value or type: "Invalid array", "Type
// Mismatch". The executor turns it into a script error carrying the message; allocation failures
// are std::bad_alloc instead ("Out Of Memory").
class ValueError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidArrayText = "Invalid array";
inline constexpr const char* kTypeMismatchText = "Type Mismatch";

// Exceptions host code (and the engine's own routines) throw to report a script error. The
// executor converts whatever escapes a host procedure or a value routine:
//   EPSException          erCustomError with its message, at its own procedure and position
//   DivideByZeroError     ErDivideByZero (integer or floating-point division by zero)
//   MathError             ErMathError (any other floating-point failure)
//   std::bad_alloc        erOutOfMemory
//   other std::exception  erException with its message ("Exception: ...")
//   anything else         erException with an empty parameter
// The exception object becomes the error's host object (TPSExceptionInfo::Object).
class EPSException : public std::runtime_error {
public:
  EPSException(const std::string& message, uint32_t procNo, uint32_t pos)
      : std::runtime_error(message), ProcNo(procNo), Pos(pos) {}
  uint32_t ProcNo;
  uint32_t Pos;
};

class DivideByZeroError : public std::runtime_error {
public:
  DivideByZeroError() : std::runtime_error("Division by zero") {}
};

class MathError : public std::runtime_error {
public:
  MathError() : std::runtime_error("Invalid floating point operation") {}
};

}  // namespace ostrel::vm
