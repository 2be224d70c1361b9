/*
 * Computes MD5 or SHA-1 with an OpenSSL context that each object owns from construction to
 * destruction. Construction starts the digest, update may be called repeatedly, and finish ends
 * it; the static helper runs all three for data already in memory. OpenSSL failures surface as
 * FileError.
 */
#include "Digest.h"

#include "CryptoLibrary.h"
#include "ostrel/storage/FileError.h"

namespace ostrel::storage {

Digest::Digest(DigestKind kind) : context_(EVP_MD_CTX_new()) {
  const EVP_MD* md = kind == DigestKind::Md5 ? EVP_md5() : EVP_sha1();
  if (context_ == nullptr || EVP_DigestInit_ex(context_, md, nullptr) != 1) {
    // A throwing constructor gets no destructor call, so the context is freed here; OpenSSL
    // accepts null.
    EVP_MD_CTX_free(context_);
    throw FileError("the digest cannot be computed (OpenSSL refused to start it)");
  }
}

Digest::~Digest() { EVP_MD_CTX_free(context_); }

void Digest::update(std::string_view bytes) {
  if (EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) throw FileError("the digest cannot be computed");
}

std::string Digest::finish() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_, out, &length) != 1) throw FileError("the digest cannot be computed");
  return std::string(reinterpret_cast<const char*>(out), length);
}

std::string Digest::of(DigestKind kind, std::string_view bytes) {
  Digest digest(kind);
  digest.update(bytes);
  return digest.finish();
}

std::string lowerHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Plain char may be signed, and a negative value would index outside the digits. Byte 0xAB
    // gives 'a' from the high half and 'b' from the low.
    const auto b = static_cast<unsigned char>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace ostrel::storage
