// The text forms shared by the assembler and the disassembler, so that what one prints the other
// reads back byte for byte:
//   variable references  G<n> global, L<n> local (kFrameBaseRef + n + 1), P<n> parameter
//                        (kFrameBaseRef - n - 1), RA the frame's return-address slot
//   elements             G1[3] (element number), G1[L0] (index variable)
//   constants            <type index>:<literal>, the literal by the type's code: integers in
//                        decimal (or 0x hex), reals in shortest decimal or 0x raw bits when not
//                        finite, 8-bit text "..." (\" \\ \xHH), UTF-16 text u"..." (\uHHHH),
//                        sets [hex bytes]
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/ContainerReader.h"

namespace ostrel::vm::asmtext {

std::string quote8(std::string_view text);
std::string quote16(std::u16string_view units);
std::string formatRef(uint32_t ref);
std::optional<uint32_t> parseRef(std::string_view word);
// A value of `shape` encoded with `encoding` (Fixed*, Counted*, SetBytes).
std::string formatLiteral(const TypeShape& shape, ValueEncoding encoding,
                          std::span<const uint8_t> bytes);
std::string hexBytes(std::span<const uint8_t> bytes);

}  // namespace ostrel::vm::asmtext
