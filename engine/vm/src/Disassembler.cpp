/*
 * Turns a bytecode container into a text listing. readContainer walks the container and calls the
 * Printer's callbacks, which append lines to one string. Type callbacks also record shapes that
 * later attributes, operands and the instruction decoder look up by type index, so types have to
 * be reported before anything that refers to them. A procedure's code is listed when the procedure
 * is seen but held back until its attributes have been printed. If reading fails, the text
 * gathered so far is kept and ends with an error line.
 */
#include "ostrel/vm/Disassembler.h"

#include <cstdio>
#include <set>
#include <vector>

#include "AsmSyntax.h"
#include "ostrel/vm/Instruction.h"

namespace ostrel::vm {
namespace {

using asmtext::formatLiteral;
using asmtext::formatRef;
using asmtext::quote8;

std::string number(uint64_t v) { return std::to_string(v); }

class Printer final : public ContainerVisitor {
public:
  Printer() : out_("; Ostrel bytecode container\n") {}

  ContainerError OnHeader(const ContainerHeader& h) override {
    out_ += "version " + number(h.Version) + "\n";
    out_ += h.MainProc == kNoMainProc ? "main none\n" : "main " + number(h.MainProc) + "\n";
    return {};
  }

  ContainerError OnType(const TypeEntry& e) override {
    flushCode();
    std::string line = "type " + number(e.Index) + " " + typeCodeName(e.Code);
    uint32_t setBytes = 0;
    switch (typeCodeInfo(e.Code).payload) {
      case PayloadKind::Record:
        for (uint32_t f : e.FieldTypes) line += " " + number(f);
        break;
      case PayloadKind::Element:
        line += " " + number(e.ElementType);
        break;
      case PayloadKind::StaticArray:
        line += " " + number(e.ElementType) + " " + number(e.ElementCount) + " " +
                number(e.LowBound);
        break;
      case PayloadKind::Set:
        line += " " + number(e.BitCount);
        // Bits rounded up to whole bytes: 9 bits give (9 + 7) / 8 = 2.
        setBytes = (e.BitCount + 7) / 8;
        break;
      case PayloadKind::ParamModes:
      case PayloadKind::ClassName:
        line += " " + quote8(e.Text);
        break;
      case PayloadKind::Guid: {
        std::string hex = asmtext::hexBytes(e.InterfaceGuid.bytes);
        // Without spaces the GUID stays a single token on the line.
        std::erase(hex, ' ');
        line += " " + hex;
        break;
      }
      default:
        break;
    }
    if (e.Exported) line += " export " + quote8(e.ExportName);
    out_ += line + "\n";
    // Pushed for every type, with or without a set size, because lookups use the type index as the
    // position here. Types must therefore arrive in index order, starting at 0.
    shapes_.push_back({e.Code, setBytes});
    return {};
  }

  // Does not call flushCode, unlike the other entry callbacks: attributes after a procedure thus
  // land between its header line and its held listing.
  ContainerError OnAttribute(const AttributeEntry& e) override {
    std::string line = "  attribute " + quote8(e.TypeName);
    for (const AttributeValueEntry& v : e.Values) {
      const TypeShape& shape = shapes_[v.TypeIndex];
      line += " " + number(v.TypeIndex) + ":" +
              formatLiteral(shape, typeCodeInfo(shape.Code).attribute, v.Encoded);
    }
    out_ += line + "\n";
    return {};
  }

  ContainerError OnProc(const ProcEntry& e) override {
    // Must come before code_ is assigned below, or the previous procedure's listing would be
    // overwritten.
    flushCode();
    std::string line = "proc " + number(e.Index);
    if (e.External) {
      line += " external " + quote8(e.Name);
      if (e.HasDeclaration) line += " " + quote8(e.Declaration);
    } else {
      line += " internal";
      if (e.HasExport) line += " export " + quote8(e.ExportName) + " " + quote8(e.ExportDeclaration);
      code_ = listCode(e.Code);
    }
    out_ += line + "\n";
    return {};
  }

  ContainerError OnVar(const VarEntry& e) override {
    flushCode();
    std::string line = "var " + number(e.Index) + " " + number(e.TypeIndex);
    if (e.Exported) line += " export " + quote8(e.ExportName);
    out_ += line + "\n";
    return {};
  }

  // Call once, after the last callback: it writes out the final procedure's listing ahead of any
  // error line, then moves the text away.
  std::string finish(const ContainerError& error) {
    flushCode();
    if (error) out_ += "; error: " + exceptionToString(error.Code, error.Param) + "\n";
    return std::move(out_);
  }

private:
  // Clearing the held listing makes repeated calls harmless, so callbacks can call this without
  // checking whether a procedure came before.
  void flushCode() {
    out_ += code_;
    code_.clear();
  }

  static std::string operandText(const DecodedOperand& o, const std::vector<TypeShape>& shapes) {
    switch (o.Kind) {
      case okVar:
        return formatRef(o.Ref);
      case okConst: {
        const TypeShape& shape = shapes[o.Ref];
        return number(o.Ref) + ":" + formatLiteral(shape, typeCodeInfo(shape.Code).constant, o.Const);
      }
      case okElemConst:
        // Here Index is the element number itself; in the next case it is a reference to the
        // variable holding that number.
        return formatRef(o.Ref) + "[" + number(o.Index) + "]";
      case okElemVar:
        return formatRef(o.Ref) + "[" + formatRef(o.Index) + "]";
    }
    return "?";
  }

  static std::string subName(const char* name, uint8_t value) {
    return name != nullptr ? std::string(name) : number(value);
  }

  // A jump or try target: a label when it lands on an instruction (or the end), else the raw offset.
  static std::string targetText(int64_t target, int64_t rawOffset, bool unsignedRaw,
                                const std::set<int64_t>& boundaries) {
    if (boundaries.count(target)) return "@" + std::to_string(target);
    // Try offsets are unsigned 32-bit values, so a large one prints as a large positive number,
    // not as a negative one.
    if (unsignedRaw) return "+" + std::to_string(uint32_t(rawOffset));
    return (rawOffset >= 0 ? "+" : "") + std::to_string(rawOffset);
  }

  // Decodes everything first, then collects targets, then prints, since a forward jump's label
  // must be known before the line it points to is written.
  std::string listCode(std::span<const uint8_t> code) const {
    std::vector<DecodedInstruction> list;
    uint32_t pos = 0;
    while (pos < code.size()) {
      DecodedInstruction ins;
      // Stops at the first instruction that does not decode, leaving pos at its start.
      if (decodeInstruction(code, pos, shapes_, ins) != DecodeError::None) break;
      list.push_back(ins);
      pos += ins.Length;
    }
    const uint32_t decodedEnd = pos;  // code from here on is printed as raw bytes

    std::set<int64_t> boundaries;
    for (const auto& ins : list) boundaries.insert(ins.Position);
    // The end counts as a landing place only if all the code decoded; otherwise raw bytes follow
    // there, and a jump to it shows its offset.
    if (decodedEnd == code.size()) boundaries.insert(decodedEnd);

    std::set<int64_t> targets;
    for (const auto& ins : list) {
      // Offsets count from the end of the instruction: at position 10 with length 5, an offset of
      // -15 leads to 0. The 64-bit sum keeps targets outside the code from wrapping.
      const int64_t end = int64_t(ins.Position) + ins.Length;
      if (opcodeInfo(ins.Op).facts & kFactJumps) targets.insert(end + ins.Offset);
      if (ins.Op == opPushTry)
        for (uint32_t t : ins.Try)
          if (t != kTryAbsent) targets.insert(end + int64_t(t));
    }

    std::string out;
    auto label = [&](int64_t at) {
      // Uses the same boundary test as targetText, so a target shown as a raw offset gets no label
      // line.
      if (targets.count(at) && boundaries.count(at)) out += "  @" + std::to_string(at) + ":\n";
    };
    for (const auto& ins : list) {
      label(ins.Position);
      char column[16];
      std::snprintf(column, sizeof column, "%6u  ", ins.Position);
      std::string line = std::string(column) + opcodeName(ins.Op);
      const int64_t end = int64_t(ins.Position) + ins.Length;
      switch (opcodeInfo(ins.Op).shape) {
        case OperandShape::Calc:
          line += " " + subName(calcOpName(ins.Sub), ins.Sub);
          break;
        case OperandShape::Compare:
          line += " " + subName(compareOpName(ins.Sub), ins.Sub);
          break;
        case OperandShape::Proc:
        case OperandShape::Type:
          line += " " + number(ins.Index);
          break;
        case OperandShape::Jump:
        case OperandShape::CondJump:
          line += " " + targetText(end + ins.Offset, ins.Offset, false, boundaries);
          // The operand loop below puts only a space before its first operand, so the comma after
          // the target is added here.
          if (ins.OperandCount > 0) line += ",";
          break;
        case OperandShape::PushTry:
          for (int i = 0; i < 4; ++i) {
            line += i == 0 ? " " : ", ";
            // An absent target still takes its place as a dash, so the four positions keep their
            // meaning.
            line += ins.Try[i] == kTryAbsent
                        ? "-"
                        : targetText(end + int64_t(ins.Try[i]), ins.Try[i], true, boundaries);
          }
          break;
        case OperandShape::PopTry:
          line += " " + number(ins.Sub);
          break;
        default:
          break;
      }
      for (uint8_t i = 0; i < ins.OperandCount; ++i)
        line += (i == 0 ? " " : ", ") + operandText(ins.Operands[i], shapes_);
      // The flag byte follows the operands, unlike the other Sub values, which come before them.
      if (opcodeInfo(ins.Op).shape == OperandShape::SetFlag) line += ", " + number(ins.Sub);
      out += line + "\n";
    }
    // Rows of up to 16 bytes: with 20 bytes left from 40, rows start at 40 and 56, the last
    // holding 4. Nothing prints when all the code decoded.
    for (uint32_t at = decodedEnd; at < code.size(); at += 16) {
      char column[16];
      std::snprintf(column, sizeof column, "%6u  ", at);
      const size_t n = std::min<size_t>(16, code.size() - at);
      out += std::string(column) + "bytes " + asmtext::hexBytes(code.subspan(at, n)) + "\n";
    }
    // The loop labels only instruction starts, so a jump to the very end of the code gets its
    // label here.
    label(code.size());
    return out;
  }

  std::string out_;
  std::string code_;  // the listing of the last internal procedure, printed after its attributes
  std::vector<TypeShape> shapes_;
};

}  // namespace

Disassembly disassemble(std::span<const uint8_t> container) {
  Printer printer;
  Disassembly result;
  result.Error = readContainer(container, printer);
  result.Text = printer.finish(result.Error);
  return result;
}

}  // namespace ostrel::vm
