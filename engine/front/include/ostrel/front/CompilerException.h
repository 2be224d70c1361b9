#pragma once

// The one exception class of the compiler.
//
// Registration calls (functions, types, constants, variables, classes and interfaces added by the
// host while a compile runs) raise it when they are made outside a compile or cannot do what they
// are asked. It never leaves `TPSPascalCompiler::Compile`: an exception escaping a callback of the
// compiler becomes an error message of that compile.

#include <stdexcept>
#include <string>

namespace ostrel::front {

class EPSCompilerException : public std::runtime_error {
 public:
  explicit EPSCompilerException(const std::string& message) : std::runtime_error(message) {}
};

// The texts of the registration failures; "%s" stands for the name or declaration.
inline constexpr const char* kOutsideCompileText =
    "This function can only be called from within the OnUses event";
inline constexpr const char* kUnableToRegisterFunctionText = "Unable to register function %s";
inline constexpr const char* kUnableToRegisterTypeText = "Unable to register type %s";
inline constexpr const char* kUnableToRegisterConstText = "Unable to register constant %s";
inline constexpr const char* kDuplicateIdentifierText = "Duplicate identifier '%s'";
inline constexpr const char* kInvalidTypeText = "Invalid Type";
inline constexpr const char* kInvalidVariableTypeText = "Invalid type for variable %s";
inline constexpr const char* kConstTypeMismatchText = "Constant Value Type Mismatch";
inline constexpr const char* kConstNotAssignedText = "Constant Value is not assigned";
inline constexpr const char* kUnknownInterfaceText = "Unknown interface: %s";

// `text` with its "%s" replaced by `param`.
std::string CompilerExceptionText(const char* text, const std::string& param);

}  // namespace ostrel::front
