// Base64 text of bytes: the standard alphabet (A-Z, a-z, 0-9, "+", "/") with "=" fill
// characters to a multiple of four, no line breaks.
//
// Decoding is tolerant, so that text that went through mail, editors or INI files still decodes:
// characters outside the alphabet (blanks, line breaks, anything else) are skipped; "=" ends the
// group of four it stands in; a final group of two or three characters without its fill decodes
// to one or two bytes, and a lone final character adds nothing. Decoding never fails.
#pragma once

#include <string>

namespace ostrel::storage {

// Host functions as well; an empty text gives an empty text.
std::string base64Encode(const std::string& s);
std::string base64Decode(const std::string& s);

}  // namespace ostrel::storage
