#pragma once

// Layout packages built in tests: the header, the scrambling written out
// independently of the code under test, and signing with a throwaway RSA
// key pair made at run time.

#include "foundation/package.h"
#include "support/test_support.h"

#include <glib.h>
#include <gmp.h>
#include <gtest/gtest.h>
#include <nettle/bignum.h>
#include <nettle/buffer.h>
#include <nettle/knuth-lfib.h>
#include <nettle/rsa.h>
#include <nettle/sha2.h>

#include <string>

namespace kvtest {

// A throwaway 4096-bit key pair, made once per test program.
struct KeyPair {
    rsa_public_key public_key;
    rsa_private_key private_key;
    std::string public_sexp;  // the canonical S-expression of the public key
};

inline KeyPair* key_pair = nullptr;

inline const KeyPair& test_key_pair()
{
    if (key_pair)
        return *key_pair;
    key_pair = new KeyPair;
    rsa_public_key_init(&key_pair->public_key);
    rsa_private_key_init(&key_pair->private_key);
    mpz_set_ui(key_pair->public_key.e, 65537);
    knuth_lfib_ctx random;
    knuth_lfib_init(&random, 20240611);
    EXPECT_TRUE(rsa_generate_keypair(&key_pair->public_key, &key_pair->private_key, &random,
                                     reinterpret_cast<nettle_random_func*>(knuth_lfib_random), nullptr, nullptr,
                                     4096, 0));
    nettle_buffer buffer;
    nettle_buffer_init(&buffer);
    EXPECT_TRUE(rsa_keypair_to_sexp(&buffer, "rsa-pkcs1", &key_pair->public_key, nullptr));
    key_pair->public_sexp.assign(reinterpret_cast<const char*>(buffer.contents), buffer.size);
    nettle_buffer_clear(&buffer);
    return *key_pair;
}

// For a suite's TearDownTestSuite.
inline void free_test_key_pair()
{
    if (!key_pair)
        return;
    rsa_public_key_clear(&key_pair->public_key);
    rsa_private_key_clear(&key_pair->private_key);
    delete key_pair;
    key_pair = nullptr;
}

inline std::string scrambled(std::string bytes, guint64 key)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ ((key >> (8 * (i % 8))) & 0xFF));
    return bytes;
}

inline std::string package_header(int version, guint64 key)
{
    return ByteWriter().cstr("Kavelstrom layout").u8(static_cast<uint8_t>(version)).u64(key).data();
}

// An unsigned package of the zip archive.
inline std::string unsigned_package(const std::string& zip, guint64 key)
{
    return package_header(KV_PACKAGE_VERSION_UNSIGNED, key) + scrambled(zip, key);
}

// A signed package as a publisher makes one.
inline std::string sign_package(const std::string& zip, guint64 key, const rsa_private_key& private_key)
{
    const std::string archive = scrambled(zip, key);
    sha512_ctx hash;
    sha512_init(&hash);
    sha512_update(&hash, archive.size(), reinterpret_cast<const uint8_t*>(archive.data()));
    uint8_t digest[SHA512_DIGEST_SIZE];
    sha512_digest(&hash, sizeof digest, digest);
    mpz_t signature;
    mpz_init(signature);
    EXPECT_TRUE(rsa_sha512_sign_digest(&private_key, digest, signature));
    std::string signature_bytes(KV_PACKAGE_SIGNATURE_SIZE, '\0');
    nettle_mpz_get_str_256(signature_bytes.size(), reinterpret_cast<uint8_t*>(signature_bytes.data()), signature);
    mpz_clear(signature);
    return package_header(KV_PACKAGE_VERSION_SIGNED, key) + signature_bytes + archive;
}

}  // namespace kvtest
