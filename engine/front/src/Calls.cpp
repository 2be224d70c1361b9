// Calls in expressions: reading the argument list and checking it against the signature.
//
// Rules: the argument count must equal the parameter count; a by-reference argument must be a
// variable of exactly the parameter's type (untyped, "any array" and AnyString parameters excepted);
// a value argument must be assignment-compatible. A class and a 32-bit integer meet only in the
// constant 0 (nil).

#include "CompilerInternal.h"
#include "ostrel/front/TypeRules.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;
using Kind = TPSValueKind;

namespace {

// rfind with position 0 can match only at the start of the name, so this is a prefix test:
// !OPENARRAYOFVARIANT passes, and a null type gives false.
bool IsOpenArrayName(const TPSType* t) { return t != nullptr && t->Name.Name.rfind("!OPENARRAY", 0) == 0; }

// Class <-> LongInt/LongWord is allowed by the assignment rule only for the constant 0.
bool ClassIntegerMix(const TPSType* dest, const TPSType* src) {
  const std::uint8_t d = BaseCodeOf(dest);
  const std::uint8_t s = BaseCodeOf(src);
  return (d == vm::tcClass && (s == vm::tcS32 || s == vm::tcU32)) ||
         (s == vm::tcClass && (d == vm::tcS32 || d == vm::tcU32));
}

}  // namespace

// Expects the parser on the opening bracket, which is skipped unchecked, and leaves it just past
// the closing one. argumentsEnd_ keeps the closing bracket's position so that BindArguments can
// report a wrong count there. After a failure args may hold the arguments read so far.
bool TPSPascalCompiler::ReadArgumentList(std::vector<ValuePtr>& args, Tok close) {
  parser_->Next();  // ( or [
  // The empty list is settled before the loop, because the loop demands an expression first and
  // again after each comma.
  if (parser_->TokenId() == close) {
    argumentsEnd_ = CurrentPos();
    parser_->Next();
    return true;
  }
  for (;;) {
    ValuePtr arg = ReadExpression();
    if (!arg) return false;
    args.push_back(std::move(arg));
    if (parser_->TokenId() == Tok::ptComma) {
      parser_->Next();
      continue;
    }
    if (parser_->TokenId() != close) {
      return Error(close == Tok::ptCloseRound ? ecCloseRoundExpected : ecCloseBlockExpected);
    }
    argumentsEnd_ = CurrentPos();
    parser_->Next();
    return true;
  }
}

// Nil, routine pointers and bracketed lists are judged by the destination alone, so they are
// handled before a source type is asked for. WriteAssignment applies the same check again when
// code is written.
bool TPSPascalCompiler::CheckAssignable(TPSType* dest, TPSValue& value) {
  const Kind kind = value.Kind();
  if (kind == Kind::Nil) {
    const std::uint8_t code = BaseCodeOf(dest);
    if (code == vm::tcClass || code == vm::tcInterface || code == vm::tcProcPtr || code == vm::tcPointer ||
        code == vm::tcVariant || code == vm::tcArray || IsStringCode(code)) {
      return true;
    }
    return Error(ecTypeMismatch);
  }
  if (kind == Kind::ProcPtr) {
    if (BaseCodeOf(dest) != vm::tcProcPtr) return Error(ecTypeMismatch);
    return true;
  }
  if (kind == Kind::Array) {
    const std::uint8_t code = BaseCodeOf(dest);
    // Only the container is checked here; PrepareOperand checks the elements when it builds the
    // value.
    if (code == vm::tcSet || code == vm::tcArray || code == vm::tcVariant) return true;
    return Error(ecTypeMismatch);
  }
  TPSType* src = ResultTypeOf(value);
  if (src == nullptr) return ErrorAt(ecNoResult, {}, value.Pos);
  if (!IsCompatibleType(dest, src, false)) return Error(ecTypeMismatch);
  if (ClassIntegerMix(dest, src)) {
    // The kind is tested before the cast, which is valid only for a constant. Constant 0 passes
    // and 5 fails, and so does a LongInt variable that happens to hold 0.
    const bool zero = kind == Kind::Data && static_cast<TPSValueData&>(value).Data.Int == 0;
    if (!zero) return Error(ecTypeMismatch);
  }
  return true;
}

// Moves the arguments into call.Parameters in declaration order as each one passes. A failure
// leaves the call partly filled, so the caller must drop it, as MakeCall does.
bool TPSPascalCompiler::BindArguments(TPSValueProc& call, const TPSParametersDecl& decl, std::vector<ValuePtr> args) {
  if (args.size() != decl.Params.size()) return ErrorAt(ecInvalidnParameters, {}, argumentsEnd_);
  call.ResultType = decl.Result;
  TPSType* anyString = ResolveType(predefined_.AnyString);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const TPSParameterDecl& p = decl.Params[i];
    TPSType* expected = ResolveType(p.Type);
    TPSValue& arg = *args[i];
    const TPSSourcePos at = arg.Pos;
    if (p.ByReference()) {
      if (!IsVariable(arg)) return ErrorAt(ecVariableExpected, {}, at);
      TPSType* actual = ResultTypeOf(arg);
      const bool anyArray = expected != nullptr && expected->BaseType() == vm::tcArray &&
                            static_cast<TPSArrayType*>(expected)->ElementType == nullptr &&
                            (BaseCodeOf(actual) == vm::tcArray || BaseCodeOf(actual) == vm::tcStaticArray);
      const bool anyText = expected == anyString && IsStringCode(BaseCodeOf(actual));
      const bool openArray = IsOpenArrayName(expected) && IsCompatibleType(expected, actual, false) &&
                             (BaseCodeOf(actual) == vm::tcArray || BaseCodeOf(actual) == vm::tcStaticArray);
      // Types are compared by identity, so a Byte variable is refused for a LongInt parameter even
      // though its value could be assigned. A null expected type is an untyped parameter and takes
      // any variable.
      if (expected != nullptr && expected != actual && !anyArray && !anyText && !openArray) {
        return ErrorAt(ecTypeMismatch, {}, at);
      }
    } else if (expected != nullptr) {
      if (expected == anyString) {
        if (!IsStringCode(BaseCodeOf(ResultTypeOf(arg))) && !IsCharCode(BaseCodeOf(ResultTypeOf(arg)))) {
          return ErrorAt(ecTypeMismatch, {}, at);
        }
      } else if (!CheckAssignable(expected, arg)) {
        return false;
      }
    } else if (arg.Kind() == Kind::Nil || arg.Kind() == Kind::ProcPtr) {
      // Nil and a routine pointer get their type from the parameter when code is written, and an
      // untyped parameter has none to give.
      return Error(ecTypeMismatch);
    }
    // An AnyString result takes the type of the first AnyString argument, or String if that is a
    // character. With a WideString followed by an AnsiString the result is WideString, since
    // ResultType then no longer resolves to AnyString.
    if (decl.Result != nullptr && ResolveType(decl.Result) == anyString && expected == anyString &&
        ResolveType(call.ResultType) == anyString) {
      TPSType* actual = ResultTypeOf(arg);
      call.ResultType = IsCharCode(BaseCodeOf(actual)) ? predefined_.String : actual;
    }
    TPSParameter& param = call.Parameters.emplace_back();
    param.ExpectedType = p.Type;
    param.ParamMode = p.Mode;
    param.Val = std::move(args[i]);
  }
  return true;
}

TPSPascalCompiler::ValuePtr TPSPascalCompiler::MakeCall(std::uint32_t procNo, const TPSParametersDecl& decl,
                                                       ValuePtr self, bool readArgs) {
  auto call = std::make_unique<TPSValueProcNo>(procNo);
  call->Pos = CurrentPos();
  std::vector<ValuePtr> args;
  TPSParametersDecl full;
  const TPSParametersDecl* signature = &decl;
  // The object is added to both the signature and the arguments, so the count check still
  // balances: two declared parameters become three against three. The signature is extended in a
  // copy, leaving decl unchanged.
  if (self) {
    // Members take the object (or the class type's number) ahead of the declared arguments.
    TPSParameterDecl& first = full.Params.emplace_back();
    // The type must be read before self is moved into args below.
    first.Type = ResultTypeOf(*self);
    for (const TPSParameterDecl& p : decl.Params) full.Params.push_back(p);
    full.Result = decl.Result;
    signature = &full;
    args.push_back(std::move(self));
  }
  // Gives a count error a position even when no argument list follows, as in a call written
  // without brackets.
  argumentsEnd_ = CurrentPos();
  if (readArgs && parser_->TokenId() == Tok::ptOpenRound) {
    if (!ReadArgumentList(args, Tok::ptCloseRound)) return nullptr;
  }
  if (!BindArguments(*call, *signature, std::move(args))) return nullptr;
  return call;
}

}  // namespace ostrel::front
