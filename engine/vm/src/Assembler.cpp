/*
 * Assembles text into container bytes in a single pass. assemble() cuts the text into lines, and
 * each line is split into tokens and handled as a directive, a label or an instruction. Entries go
 * straight into the container writer, while the code of the open internal procedure gathers in an
 * emitter and is stored in its entry when the next type, proc or var line, or the end of the text,
 * closes it. A type must therefore be declared before a constant uses it, whereas a label may be
 * used before it is placed. The first error is thrown as an exception and ends the run with a line
 * number and a message.
 */
#include "ostrel/vm/Assembler.h"

#include <bit>
#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "AsmSyntax.h"
#include "ostrel/vm/CodeEmitter.h"
#include "ostrel/vm/ContainerWriter.h"
#include "ostrel/vm/Utf.h"

namespace ostrel::vm {
namespace {

// Carries only the message; assemble() knows the current line and adds its number.
struct AsmError {
  std::string message;
};

[[noreturn]] void fail(std::string message) { throw AsmError{std::move(message)}; }

// ---- Tokens -------------------------------------------------------------------------------------

enum class Tok { Word, Str8, Str16, Label, Comma, Colon, LBracket, RBracket, End };

struct Token {
  Tok kind = Tok::End;
  std::string text;      // Word, Str8 (the bytes), Label (the name without "@")
  std::u16string units;  // Str16
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly `digits` hex digits at i and leaves i after them. The end of the line counts as a
// bad digit, so a cut-off escape fails instead of reading past the text.
uint32_t hexEscape(std::string_view line, size_t& i, int digits) {
  uint32_t v = 0;
  for (int k = 0; k < digits; ++k, ++i) {
    const int h = i < line.size() ? hexValue(line[i]) : -1;
    if (h < 0) fail("bad escape in a string");
    v = v * 16 + uint32_t(h);
  }
  return v;
}

// A quoted string starting after its opening quote; i ends after the closing quote.
Token readString(std::string_view line, size_t& i, bool wide) {
  Token t;
  t.kind = wide ? Tok::Str16 : Tok::Str8;
  std::string plain;  // UTF-8 text not yet converted (wide strings)
  // Wide text is collected as UTF-8 and converted in runs, because converting byte by byte would
  // break multi-byte characters.
  auto flush = [&] {
    if (wide) t.units += utf8ToUtf16(plain);
    else t.text += plain;
    plain.clear();
  };
  while (true) {
    if (i >= line.size()) fail("unterminated string");
    const char c = line[i++];
    if (c == '"') break;
    if (c != '\\') {
      plain.push_back(c);
      continue;
    }
    if (i >= line.size()) fail("unterminated string");
    const char e = line[i++];
    if (e == '"' || e == '\\') {
      plain.push_back(e);
    } else if (e == 'x' && !wide) {
      plain.push_back(static_cast<char>(hexEscape(line, i, 2)));
    } else if (e == 'u' && wide) {
      flush();
      t.units.push_back(static_cast<char16_t>(hexEscape(line, i, 4)));
    } else {
      fail(std::string("unknown escape \\") + e);
    }
  }
  flush();
  return t;
}

// Splits a line at blanks and punctuation: G1[3] becomes Word, LBracket, Word, RBracket, and 4:17
// becomes Word, Colon, Word. The list always closes with an End token, which the parser relies on
// to stop.
std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> out;
  size_t i = 0;
  auto isBreak = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ':' || c == '[' || c == ']' ||
           c == ';' || c == '"';
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == ';') {
      // A semicolon starts a comment that runs to the end of the line; one inside quotes never
      // gets here, since readString consumes it.
      break;
    } else if (c == '"') {
      ++i;
      out.push_back(readString(line, i, false));
    } else if (c == 'u' && i + 1 < line.size() && line[i + 1] == '"') {
      i += 2;
      out.push_back(readString(line, i, true));
    } else if (c == ',' || c == ':' || c == '[' || c == ']') {
      out.push_back({c == ',' ? Tok::Comma : c == ':' ? Tok::Colon : c == '[' ? Tok::LBracket
                                                                                : Tok::RBracket,
                     {}, {}});
      ++i;
    } else {
      const size_t start = i;
      while (i < line.size() && !isBreak(line[i])) ++i;
      Token t;
      t.text = std::string(line.substr(start, i - start));
      // A lone "@" has no name and stays a Word.
      if (t.text.size() > 1 && t.text[0] == '@') {
        t.kind = Tok::Label;
        t.text.erase(0, 1);
      } else {
        t.kind = Tok::Word;
      }
      out.push_back(std::move(t));
    }
  }
  out.push_back({Tok::End, {}, {}});
  return out;
}

// ---- Numbers ------------------------------------------------------------------------------------

std::optional<int64_t> parseInteger(std::string_view w) {
  // The sign and the 0x prefix are removed by hand because std::from_chars accepts neither a plus
  // sign nor a prefix. Text left over after the digits, or a second sign, gives nullopt.
  bool negative = false;
  if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
    negative = w[0] == '-';
    w.remove_prefix(1);
  }
  int base = 10;
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
    base = 16;
    w.remove_prefix(2);
  }
  uint64_t mag = 0;
  auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), mag, base);
  if (w.empty() || ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  if (negative) {
    // The magnitude may reach 2^63, one more than INT64_MAX, so that the lowest int64 can be
    // written; the unsigned subtraction then wraps to the right bit pattern.
    if (mag > uint64_t(INT64_MAX) + 1) return std::nullopt;
    return int64_t(0 - mag);
  }
  return int64_t(mag);  // values above INT64_MAX wrap: they only serve as raw 64-bit patterns
}

// Tells an optional leading entry number or position from a name; signs and 0x forms do not count
// as digits here.
bool isDigits(std::string_view w) {
  if (w.empty()) return false;
  for (char c : w)
    if (c < '0' || c > '9') return false;
  return true;
}

// ---- Lookups ------------------------------------------------------------------------------------

template <class NameOf>
std::optional<uint8_t> findName(std::string_view name, int limit, NameOf nameOf) {
  // The counter is an int because a limit of 256 could never be reached by a uint8_t. Codes
  // without a name give nullptr and are passed over.
  for (int v = 0; v < limit; ++v) {
    const char* n = nameOf(uint8_t(v));
    if (n != nullptr && name == n) return uint8_t(v);
  }
  return std::nullopt;
}

// ---- The assembler ------------------------------------------------------------------------------

class Assembler {
public:
  void line(std::string_view text) {
    toks_ = tokenize(text);
    pos_ = 0;
    // Blank lines and lines holding only a comment end here.
    if (peek().kind == Tok::End) return;
    if (peek().kind == Tok::Label) {
      labelDefinition();
      return;
    }
    const std::string& w = peek().text;
    if (peek().kind == Tok::Word) {
      if (w == "version") return versionLine();
      if (w == "main") return mainLine();
      if (w == "type") return typeLine();
      if (w == "attribute") return attributeLine();
      if (w == "proc") return procLine();
      if (w == "var") return varLine();
    }
    // Whatever is not a directive is taken as an instruction, so a directive word wins over an
    // instruction of the same name.
    instruction();
  }

  std::string finish() {
    // The last procedure has no following entry to close it, so its code must be stored before the
    // container is written.
    endProc();
    return writer_.Finish();
  }

private:
  // Tokens.
  const Token& peek() const { return toks_[pos_]; }
  const Token& next() {
    const Token& t = toks_[pos_];
    // Never steps past End, so peek() always has a token to look at. The returned reference lasts
    // until line() replaces the token list.
    if (t.kind != Tok::End) ++pos_;
    return t;
  }
  bool accept(Tok kind) {
    if (peek().kind != kind) return false;
    next();
    return true;
  }
  void expect(Tok kind, const char* what) {
    if (!accept(kind)) fail(std::string("expected ") + what);
  }
  std::string word(const char* what) {
    if (peek().kind != Tok::Word) fail(std::string("expected ") + what);
    return next().text;
  }
  bool acceptWord(std::string_view w) {
    if (peek().kind != Tok::Word || peek().text != w) return false;
    next();
    return true;
  }
  std::string str8(const char* what) {
    if (peek().kind != Tok::Str8) fail(std::string("expected ") + what + " (a quoted string)");
    return next().text;
  }
  uint32_t u32(const char* what) {
    const auto v = parseInteger(word(what));
    // Values that parseInteger wrapped to negative, such as 0xFFFFFFFFFFFFFFFF, are refused here
    // along with signed ones.
    if (!v || *v < 0 || *v > int64_t(UINT32_MAX)) fail(std::string("expected ") + what);
    return uint32_t(*v);
  }
  void end() {
    if (peek().kind != Tok::End) fail("unexpected text at the end of the line");
  }
  // An optional entry number, checked against the next index.
  void entryNumber(size_t expected, const char* what) {
    // The number may be left out. When given it only serves as a check: "type 3" passes only when
    // types 0 to 2 already exist.
    if (peek().kind == Tok::Word && isDigits(peek().text)) {
      if (u32(what) != expected)
        fail(std::string(what) + " number out of order (next is " + std::to_string(expected) + ")");
    }
  }

  TypeShape shapeOf(uint32_t typeIndex) const {
    // Only types already added are known, so a constant or attribute value cannot use a type
    // declared further down.
    if (typeIndex >= writer_.TypeCount()) fail("unknown type " + std::to_string(typeIndex));
    const ContainerType& t = writer_.Types()[typeIndex];
    const auto code = static_cast<TypeCode>(t.Code & kTypeCodeMask);
    // Set sizes round up to whole bytes: 9 bits give (9 + 7) / 8 = 2 bytes.
    return {code, code == tcSet ? (t.BitCount + 7) / 8 : 0};
  }

  // ---- Directives -------------------------------------------------------------------------------

  void versionLine() {
    next();
    if (writer_.TypeCount() + writer_.ProcCount() + writer_.VarCount() > 0)
      fail("version must come before the first entry");
    writer_.SetVersion(u32("a version"));
    end();
  }

  void mainLine() {
    next();
    // The procedure number is not compared with the entries here, so the main line may come before
    // the procedure it names.
    if (acceptWord("none")) writer_.SetMainProc(kNoMainProc);
    else writer_.SetMainProc(u32("a procedure number or none"));
    end();
  }

  void typeLine() {
    next();
    // Must run before lastIndex_ changes below, since endProc stores the open procedure's code
    // under that index.
    endProc();
    entryNumber(writer_.TypeCount(), "type");
    const std::string mnemonic = word("a type code");
    const auto code = findName(mnemonic, 128, typeCodeName);
    if (!code) fail("unknown type code " + mnemonic);
    ContainerType t = ContainerType::Simple(*code);
    switch (typeCodeInfo(*code).payload) {
      // Field types run until the word export or the end of the line, so a record without fields
      // is accepted.
      case PayloadKind::Record:
        while (peek().kind == Tok::Word && peek().text != "export") t.FieldTypes.push_back(u32("a field type"));
        break;
      case PayloadKind::Element:
        t.ElementType = u32("an element type");
        break;
      case PayloadKind::StaticArray:
        t.ElementType = u32("an element type");
        t.ElementCount = u32("an element count");
        t.LowBound = u32("a low bound");
        break;
      case PayloadKind::Set:
        t.BitCount = u32("a bit count");
        break;
      case PayloadKind::ParamModes:
      case PayloadKind::ClassName:
        t.Text = str8("a name");
        break;
      case PayloadKind::Guid: {
        const std::string hex = word("a GUID (32 hex digits)");
        if (hex.size() != 32) fail("a GUID has 32 hex digits");
        // Digit pairs fill the bytes in the order written, without dashes or byte swapping: a
        // leading "a1" makes bytes[0] 0xA1.
        for (size_t i = 0; i < 16; ++i) {
          const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
          if (hi < 0 || lo < 0) fail("a GUID has 32 hex digits");
          t.InterfaceGuid.bytes[i] = uint8_t(hi * 16 + lo);
        }
        break;
      }
      default:
        break;
    }
    if (acceptWord("export")) t.ExportName = str8("an export name");
    end();
    // Remembered so that the attribute lines that follow attach to this type.
    last_ = Last::Type;
    lastIndex_ = writer_.AddType(std::move(t));
  }

  void attributeLine() {
    next();
    ContainerAttribute a;
    a.TypeName = str8("an attribute type name");
    // Values are type:literal pairs separated by blanks, not commas; each literal uses the type's
    // attribute encoding, which is looked up separately from its constant encoding.
    while (peek().kind != Tok::End) {
      ContainerAttribute::Value v;
      v.TypeIndex = u32("a value type");
      expect(Tok::Colon, "':' after the value type");
      const TypeShape shape = shapeOf(v.TypeIndex);
      v.Encoded = literal(shape, typeCodeInfo(shape.Code).attribute);
      a.Values.push_back(std::move(v));
    }
    // Attaches to the latest type or procedure. An attribute line does not close an open
    // procedure, so it may also stand among its instructions.
    if (last_ == Last::Type) {
      writer_.Type(lastIndex_).Attributes.push_back(std::move(a));
    } else if (last_ == Last::Proc) {
      writer_.Proc(lastIndex_).Attributes.push_back(std::move(a));
    } else {
      fail("an attribute belongs after a type or procedure");
    }
  }

  void procLine() {
    next();
    endProc();
    entryNumber(writer_.ProcCount(), "proc");
    if (acceptWord("external")) {
      std::string name = str8("a procedure name");
      // Stays unset when no second string follows, which keeps a missing declaration apart from an
      // empty one.
      std::optional<std::string> decl;
      if (peek().kind == Tok::Str8) decl = next().text;
      end();
      lastIndex_ = writer_.AddExternalProc(std::move(name), std::move(decl));
    } else if (acceptWord("internal")) {
      if (acceptWord("export")) {
        std::string name = str8("an export name");
        std::string decl = str8("an export declaration");
        // The entry is added without code to fix its index now; endProc fills in the code later.
        lastIndex_ = writer_.AddInternalProc({}, std::move(name), std::move(decl));
      } else {
        lastIndex_ = writer_.AddInternalProc();
      }
      end();
      inProc_ = true;
      // A fresh emitter and an empty label table go together: label ids belong to the emitter that
      // made them, and names are local to one procedure.
      emitter_ = CodeEmitter();
      labels_.clear();
    } else {
      fail("expected external or internal");
    }
    last_ = Last::Proc;
  }

  void varLine() {
    next();
    // An entry number is assumed only when two digit words follow each other, so "var 3 export"
    // still reads 3 as the type.
    endProc();
    // "var 3" is the type alone; "var 0 3" numbers the entry first.
    if (peek().kind == Tok::Word && toks_[pos_ + 1].kind == Tok::Word &&
        isDigits(toks_[pos_ + 1].text))
      entryNumber(writer_.VarCount(), "var");
    const uint32_t type = u32("a type index");
    std::optional<std::string> name;
    if (acceptWord("export")) name = str8("an export name");
    end();
    writer_.AddVar(type, std::move(name));
    // Makes a following attribute line fail, since variables take none.
    last_ = Last::None;
  }

  void endProc() {
    // Does nothing when no procedure is open, so every directive that starts an entry can call it
    // freely.
    if (!inProc_) return;
    inProc_ = false;
    // A label that was used but never placed is found only now, so the error carries the line that
    // closes the procedure, not that of the jump.
    for (const auto& [name, label] : labels_)
      if (!label.bound) fail("label @" + name + " is never placed");
    writer_.Proc(lastIndex_).Code = emitter_.Finish();
  }

  // ---- Code -------------------------------------------------------------------------------------

  struct LabelState {
    CodeEmitter::Label id;
    // False from a label's first use in a jump until its own line places it.
    bool bound;
  };

  CodeEmitter::Label labelId(const std::string& name) {
    auto it = labels_.find(name);
    // The first mention creates the id, whether it is a jump or the label's own line, so forward
    // and backward jumps share one id.
    if (it == labels_.end()) it = labels_.emplace(name, LabelState{emitter_.NewLabel(), false}).first;
    return it->second.id;
  }

  void labelDefinition() {
    if (!inProc_) fail("a label belongs inside an internal procedure");
    const std::string name = next().text;
    expect(Tok::Colon, "':' after the label");
    end();
    const CodeEmitter::Label id = labelId(name);
    // labelId has already made the entry, so these lookups find it and add nothing.
    if (labels_[name].bound) fail("label @" + name + " placed twice");
    labels_[name].bound = true;
    emitter_.Bind(id);
  }

  CodeEmitter::Target target(bool forTry) {
    if (peek().kind == Tok::Label) return CodeEmitter::Target::To(labelId(next().text));
    const std::string w = word("a target (@label or +offset)");
    // Only a try target may be "-", meaning that the part is absent.
    if (forTry && w == "-") return CodeEmitter::Target::Absent();
    const auto v = parseInteger(w);
    // The sign is required, so a bare number cannot pass for an offset.
    if (!v || (w[0] != '+' && w[0] != '-')) fail("expected a target (@label or +offset)");
    // Jump offsets are signed 32-bit values passed on as their bit pattern, so -5 becomes
    // 0xFFFFFFFB; try offsets are unsigned and may not be negative.
    if (forTry ? (*v < 0 || *v > int64_t(UINT32_MAX)) : (*v < INT32_MIN || *v > INT32_MAX))
      fail("offset out of range");
    return CodeEmitter::Target::Offset(uint32_t(*v));
  }

  Operand operand() {
    const std::string w = word("an operand");
    // References are tried first. They begin with a letter and a type index does not, so the two
    // forms cannot be confused: G1[3] is an element, 4:17 a constant of type 4.
    if (auto ref = asmtext::parseRef(w)) {
      if (!accept(Tok::LBracket)) return Operand::Var(*ref);
      const std::string index = word("an element index");
      expect(Tok::RBracket, "']'");
      // A reference in the brackets makes an index variable; anything else must be a plain element
      // number.
      if (auto indexRef = asmtext::parseRef(index)) return Operand::ElemVar(*ref, *indexRef);
      const auto n = parseInteger(index);
      if (!n || *n < 0 || *n > int64_t(UINT32_MAX)) fail("bad element index " + index);
      return Operand::ElemConst(*ref, uint32_t(*n));
    }
    const auto type = parseInteger(w);
    if (!type || *type < 0 || *type > int64_t(UINT32_MAX) || !accept(Tok::Colon))
      fail("bad operand " + w);
    const TypeShape shape = shapeOf(uint32_t(*type));
    return Operand::Const(uint32_t(*type), literal(shape, typeCodeInfo(shape.Code).constant));
  }

  uint8_t subOp(const char* (*nameOf)(uint8_t), int count, const char* what) {
    const std::string w = word(what);
    // Names are tried first, then a number from 0 to 255, so an operation code without a name can
    // still be written.
    if (auto v = findName(w, count, nameOf)) return *v;
    const auto n = parseInteger(w);
    if (!n || *n < 0 || *n > 255) fail(std::string("unknown ") + what + " " + w);
    return uint8_t(*n);
  }

  uint8_t byteValue(const char* what) {
    const auto n = parseInteger(word(what));
    if (!n || *n < 0 || *n > 255) fail(std::string("expected ") + what);
    return uint8_t(*n);
  }

  void instruction() {
    if (!inProc_) fail("an instruction belongs inside an internal procedure");
    // Looking one token ahead is in bounds because the current token is a Word and End always
    // comes after it. A leading position is optional and must equal the emitter's current
    // position.
    if (peek().kind == Tok::Word && isDigits(peek().text) && toks_[pos_ + 1].kind == Tok::Word) {
      const uint32_t at = u32("a position");
      if (at != emitter_.Position())
        fail("position " + std::to_string(at) + " but the code is at " +
             std::to_string(emitter_.Position()));
    }
    const std::string mnemonic = word("an instruction");
    if (mnemonic == "bytes") {
      std::string raw;
      // Puts raw bytes into the code without checking that they form an instruction. The loop runs
      // up to End, so no end() check is needed before returning.
      while (peek().kind != Tok::End) {
        const std::string h = word("hex bytes");
        if (h.size() != 2 || hexValue(h[0]) < 0 || hexValue(h[1]) < 0) fail("bad byte " + h);
        raw.push_back(char(hexValue(h[0]) * 16 + hexValue(h[1])));
      }
      emitter_.EmitBytes(raw);
      return;
    }
    const auto op = findName(mnemonic, 256, opcodeName);
    if (!op) fail("unknown instruction " + mnemonic);
    const auto opcode = static_cast<Opcode>(*op);
    // The operand shape of the opcode decides which operands are read and in what order.
    switch (opcodeInfo(opcode).shape) {
      case OperandShape::None:
        emitter_.Emit(opcode);
        break;
      case OperandShape::One:
        emitter_.Emit(opcode, operand());
        break;
      case OperandShape::Two: {
        // Reading an operand moves pos_, and C++ does not fix the order in which arguments are
        // evaluated, so all but the last operand are read in statements of their own.
        const Operand a = operand();
        expect(Tok::Comma, "','");
        emitter_.Emit(opcode, a, operand());
        break;
      }
      case OperandShape::Calc: {
        const uint8_t sub = subOp(calcOpName, kCalcOpCount, "calc operation");
        const Operand d = operand();
        expect(Tok::Comma, "','");
        emitter_.EmitCalc(sub, d, operand());
        break;
      }
      case OperandShape::Compare: {
        const uint8_t sub = subOp(compareOpName, kCompareOpCount, "compare operation");
        const Operand d = operand();
        expect(Tok::Comma, "','");
        const Operand l = operand();
        expect(Tok::Comma, "','");
        emitter_.EmitCompare(sub, d, l, operand());
        break;
      }
      case OperandShape::Proc:
        emitter_.EmitCall(u32("a procedure number"));
        break;
      case OperandShape::Type:
        emitter_.EmitPushType(u32("a type number"));
        break;
      case OperandShape::Jump:
        emitter_.EmitJump(opcode, target(false));
        break;
      case OperandShape::CondJump: {
        const CodeEmitter::Target t = target(false);
        expect(Tok::Comma, "','");
        emitter_.EmitCondJump(opcode, t, operand());
        break;
      }
      case OperandShape::SetFlag: {
        const Operand a = operand();
        expect(Tok::Comma, "','");
        emitter_.EmitSetFlag(a, byteValue("an invert byte"));
        break;
      }
      case OperandShape::PushTry: {
        CodeEmitter::Target t[4];
        // Always four targets, passed on in the order written; a missing part still needs its "-".
        for (int i = 0; i < 4; ++i) {
          if (i > 0) expect(Tok::Comma, "','");
          t[i] = target(true);
        }
        emitter_.EmitPushTry(t[0], t[1], t[2], t[3]);
        break;
      }
      case OperandShape::PopTry:
        emitter_.EmitPopTry(byteValue("a try part number"));
        break;
    }
    // Trailing text is noticed only after the instruction was emitted. That does no harm, because
    // an error abandons the whole output.
    end();
  }

  // ---- Literals ---------------------------------------------------------------------------------

  std::string literal(const TypeShape& shape, ValueEncoding encoding) {
    // The caller chooses the encoding, constant or attribute; the shape supplies the type code and
    // the set size.
    switch (encoding) {
      case ValueEncoding::None:
        fail(std::string("type ") + typeCodeName(shape.Code) + " has no such encoding");
      case ValueEncoding::Fixed1:
      case ValueEncoding::Fixed2:
      case ValueEncoding::Fixed4:
      case ValueEncoding::Fixed8: {
        const uint32_t width = fixedEncodingSize(encoding);
        const std::string w = word("a number");
        const bool real = shape.Code == tcSingle || shape.Code == tcDouble || shape.Code == tcExtended;
        // A real starting with 0x is not a decimal value but raw bits, and goes through the
        // integer path. This reads back the infinities and NaNs that formatLiteral prints.
        if (real && w.rfind("0x", 0) != 0) return realLiteral(w, width);
        const auto v = parseInteger(w);
        if (!v) fail("bad number " + w);
        // The range covers both signed and unsigned readings: for one byte it is -128 to 255, so
        // -1 and 255 both encode as 0xFF. Width 8 is left out because shifting by 64 bits is
        // undefined and every parsed value fits.
        if (width < 8) {
          const int64_t lo = -(int64_t(1) << (8 * width - 1));
          const int64_t hi = (int64_t(1) << (8 * width)) - 1;
          if (*v < lo || *v > hi) fail("number " + w + " does not fit");
        }
        return encodeInt(*v, width);
      }
      case ValueEncoding::Counted8:
        return encodeCounted8(str8("a string"));
      case ValueEncoding::Counted16:
        if (peek().kind != Tok::Str16) fail("expected a UTF-16 string (u\"...\")");
        return encodeCounted16(next().units);
      case ValueEncoding::SetBytes: {
        expect(Tok::LBracket, "'[' starting the set's bytes");
        std::string bytes;
        while (!accept(Tok::RBracket)) {
          const std::string h = word("hex bytes");
          if (h.size() != 2 || hexValue(h[0]) < 0 || hexValue(h[1]) < 0) fail("bad byte " + h);
          bytes.push_back(char(hexValue(h[0]) * 16 + hexValue(h[1])));
        }
        // The byte count must match the declared set exactly: a 9-bit set takes two bytes, as in
        // [ff 01].
        if (bytes.size() != shape.SetBytes)
          fail("the set needs " + std::to_string(shape.SetBytes) + " bytes");
        return bytes;
      }
    }
    fail("bad literal");
  }

  static std::string realLiteral(const std::string& w, uint32_t width) {
    // Parses straight into the destination width, so a single is rounded once and not first to
    // double.
    return width == 4 ? encodeSingle(parseReal<float>(w)) : encodeDouble(parseReal<double>(w));
  }

  template <class F>
  static F parseReal(const std::string& w) {
    F value = 0;
    // std::from_chars ignores the locale and takes no leading plus sign, so "+1.5" is refused
    // although integers may carry one. Values out of range fail too.
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (ec != std::errc() || end != w.data() + w.size()) fail("bad real " + w);
    return value;
  }

  // None holds at the start and after a var line, when there is nothing an attribute could attach
  // to.
  enum class Last { None, Type, Proc };

  ContainerWriter writer_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  Last last_ = Last::None;
  // Index of the entry named by last_. While a procedure is open it is also where endProc stores
  // the code, so it may change only after endProc has run.
  uint32_t lastIndex_ = 0;
  bool inProc_ = false;
  // Holds the open procedure's code and is meaningful only while inProc_ is true.
  CodeEmitter emitter_;
  std::map<std::string, LabelState> labels_;
};

}  // namespace

Assembly assemble(std::string_view text) {
  Assembly result;
  Assembler a;
  int lineNo = 0;
  try {
    size_t start = 0;
    // The test includes text.size() so that empty text and a last line without a newline are still
    // processed; start then becomes size + 1 and ends the loop.
    while (start <= text.size()) {
      size_t nl = text.find('\n', start);
      if (nl == std::string_view::npos) nl = text.size();
      ++lineNo;
      a.line(text.substr(start, nl - start));
      start = nl + 1;
    }
    // Errors raised while closing the last procedure are reported with the number of the last
    // line.
    result.Bytes = a.finish();
    result.Ok = true;
  } catch (const AsmError& e) {
    result.Line = lineNo;
    result.Error = e.message;
  } catch (const std::invalid_argument& e) {
    // Reported like a syntax error at the current line; other exception types, such as
    // std::bad_alloc, pass through to the caller.
    result.Line = lineNo;
    result.Error = e.what();
  }
  return result;
}

}  // namespace ostrel::vm
