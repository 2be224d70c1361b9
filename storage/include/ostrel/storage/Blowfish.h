// Text enciphered with a password: Blowfish, block by block, as Base64 text.
//
// These functions obfuscate text; they do not protect secrets. Each 8-byte block is enciphered on
// its own (no chaining, no initialisation vector), so equal blocks give equal ciphertext; the last
// block is filled with zero bytes, which decryption does not remove; and the password itself,
// cut to its first 56 bytes, is the key. Texts stored by scripts depend on exactly this form.
//
// A block is read as two 32-bit halves in little-endian byte order (bytes 0-3 the left half,
// bytes 4-7 the right one) and written back the same way: the all-zero block under the all-zero
// 8-byte key enciphers to 45 97 F9 4E 78 DD 98 61.
#pragma once

#include <string>

namespace ostrel::storage {

// Base64 of the enciphered bytes of `str` (a multiple of 8 bytes); "" for an empty text. Raises
// std::invalid_argument ("Empty passphrase is not allowed in constructor") for an empty password.
std::string bfEncrypt(const std::string& str, const std::string& password);
// The deciphered bytes of the Base64 text `str` (decoded tolerantly), zero fill included: the
// encryption of a text of length L decrypts to the text and (8 - L mod 8) mod 8 zero bytes. An
// incomplete last block is filled with zero bytes first. "" for an empty text; the same error
// as bfEncrypt for an empty password.
std::string bfDecrypt(const std::string& str, const std::string& password);

}  // namespace ostrel::storage
