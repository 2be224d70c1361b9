// OpenSSL's libcrypto, opened on the first digest or cipher (see ostrel/platform/LazyLibrary.h):
// every function this subsystem calls is declared here, so unqualified calls in ostrel::storage
// reach it.
#pragma once

#include <openssl/evp.h>
#include <openssl/provider.h>

#include "ostrel/platform/LazyLibrary.h"

namespace ostrel::storage {

inline constinit platform::LazyLibrary libcrypto{OSTREL_CRYPTO_SONAME};

OSTREL_LAZY_FUNCTION(libcrypto, EVP_md5);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_sha1);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_MD_CTX_new);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_MD_CTX_free);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_DigestInit_ex);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_DigestUpdate);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_DigestFinal_ex);
OSTREL_LAZY_FUNCTION(libcrypto, OSSL_LIB_CTX_new);
OSTREL_LAZY_FUNCTION(libcrypto, OSSL_LIB_CTX_free);
OSTREL_LAZY_FUNCTION(libcrypto, OSSL_PROVIDER_load);
OSTREL_LAZY_FUNCTION(libcrypto, OSSL_PROVIDER_unload);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_CIPHER_fetch);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_CIPHER_free);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_CIPHER_CTX_new);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_CIPHER_CTX_free);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_CIPHER_CTX_set_key_length);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_CIPHER_CTX_set_padding);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_CipherInit_ex2);
OSTREL_LAZY_FUNCTION(libcrypto, EVP_CipherUpdate);

}  // namespace ostrel::storage
