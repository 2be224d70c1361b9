// Message digests (MD5, SHA-1) through OpenSSL's EVP interface, fed piece by piece.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace ostrel::storage {

enum class DigestKind { Md5, Sha1 };

class Digest {
public:
  explicit Digest(DigestKind kind);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void update(std::string_view bytes);
  // The raw digest bytes (16 for MD5, 20 for SHA-1); the digest cannot be fed afterwards.
  std::string finish();

  // The digest of `bytes` in one call.
  static std::string of(DigestKind kind, std::string_view bytes);

private:
  evp_md_ctx_st* context_;
};

// Lower-case hexadecimal digits of `bytes`, two per byte.
std::string lowerHex(std::string_view bytes);

}  // namespace ostrel::storage
