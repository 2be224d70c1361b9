#include "ostrel/storage/Blowfish.h"

#include <stdexcept>

#include "CryptoLibrary.h"
#include "ostrel/storage/Base64.h"

namespace ostrel::storage {
namespace {

constexpr size_t kBlockSize = 8;
// Blowfish's key schedule takes at most 448 bits.
constexpr size_t kMaxKeyBytes = 56;

// OpenSSL 3 keeps Blowfish in its legacy provider. It is loaded into a library context of our
// own, so the rest of the process keeps OpenSSL's defaults.
class BlowfishProvider {
public:
  BlowfishProvider() {
    context_ = OSSL_LIB_CTX_new();
    legacy_ = context_ ? OSSL_PROVIDER_load(context_, "legacy") : nullptr;
    cipher_ = legacy_ ? EVP_CIPHER_fetch(context_, "BF-ECB", nullptr) : nullptr;
  }
  ~BlowfishProvider() {
    EVP_CIPHER_free(cipher_);
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    OSSL_LIB_CTX_free(context_);
  }
  BlowfishProvider(const BlowfishProvider&) = delete;
  BlowfishProvider& operator=(const BlowfishProvider&) = delete;

  const EVP_CIPHER* cipher() const {
    if (cipher_ == nullptr) throw std::runtime_error("Blowfish is not available (OpenSSL's legacy provider cannot be loaded)");
    return cipher_;
  }

private:
  OSSL_LIB_CTX* context_ = nullptr;
  OSSL_PROVIDER* legacy_ = nullptr;
  EVP_CIPHER* cipher_ = nullptr;
};

// Blowfish itself reads its halves big-endian: turning every 4-byte word around before and after
// gives the little-endian halves stored texts use.
void swapHalves(std::string& bytes) {
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
}

// Enciphers (or deciphers) whole blocks in electronic-codebook mode.
std::string applyCipher(std::string blocks, const std::string& password, bool encrypt) {
  static const BlowfishProvider provider;
  const std::string key = password.substr(0, kMaxKeyBytes);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  const int mode = encrypt ? 1 : 0;
  swapHalves(blocks);
  int written = 0;
  const bool ok = context != nullptr && EVP_CipherInit_ex2(context, provider.cipher(), nullptr, nullptr, mode, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(key.size())) == 1 &&
                  EVP_CipherInit_ex2(context, nullptr, keyBytes, nullptr, mode, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
                  EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(blocks.data()), &written,
                                   reinterpret_cast<const unsigned char*>(blocks.data()), static_cast<int>(blocks.size())) == 1 &&
                  static_cast<size_t>(written) == blocks.size();
  EVP_CIPHER_CTX_free(context);
  if (!ok) throw std::runtime_error("Blowfish failed (OpenSSL refused the key or the data)");
  swapHalves(blocks);
  return blocks;
}

void requirePassword(const std::string& password) {
  if (password.empty()) throw std::invalid_argument("Empty passphrase is not allowed in constructor");
}

std::string zeroFilled(std::string bytes) {
  bytes.append((kBlockSize - bytes.size() % kBlockSize) % kBlockSize, '\0');
  return bytes;
}

}  // namespace

std::string bfEncrypt(const std::string& str, const std::string& password) {
  if (str.empty()) return {};
  requirePassword(password);
  return base64Encode(applyCipher(zeroFilled(str), password, true));
}

std::string bfDecrypt(const std::string& str, const std::string& password) {
  if (str.empty()) return {};
  requirePassword(password);
  return applyCipher(zeroFilled(base64Decode(str)), password, false);
}

}  // namespace ostrel::storage
