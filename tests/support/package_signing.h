#pragma once

// Layout packages as a publisher makes them: the header, the scrambling
// written out independently of the code under test, and signing with a
// throwaway RSA key pair made at run time from a fixed seed. Free of
// GoogleTest, so that the fuzz targets build packages with it too.

#include "foundation/package.h"

#include <glib.h>
#include <gmp.h>
#include <nettle/bignum.h>
#include <nettle/buffer.h>
#include <nettle/knuth-lfib.h>
#include <nettle/rsa.h>
#include <nettle/sha2.h>

#include <cstdint>
#include <string>

namespace kvtest {

struct KeyPair {
    rsa_public_key public_key;
    rsa_private_key private_key;
    std::string public_sexp;  // the canonical S-expression of the public key
};

namespace detail {

inline void lfib_random(void* context, size_t length, uint8_t* out)
{
    knuth_lfib_random(static_cast<knuth_lfib_ctx*>(context), length, out);
}

}  // namespace detail

// Initialises the pair and makes a key of `bits` bits, the same for the
// same seed; false when nettle fails. clear_key_pair frees it either way.
inline bool make_key_pair(KeyPair& pair, unsigned bits, uint32_t seed)
{
    rsa_public_key_init(&pair.public_key);
    rsa_private_key_init(&pair.private_key);
    mpz_set_ui(pair.public_key.e, 65537);
    knuth_lfib_ctx random;
    knuth_lfib_init(&random, seed);
    if (!rsa_generate_keypair(&pair.public_key, &pair.private_key, &random, detail::lfib_random, nullptr, nullptr,
                              bits, 0))
        return false;
    nettle_buffer buffer;
    nettle_buffer_init(&buffer);
    const bool written = rsa_keypair_to_sexp(&buffer, "rsa-pkcs1", &pair.public_key, nullptr);
    pair.public_sexp.assign(reinterpret_cast<const char*>(buffer.contents), buffer.size);
    nettle_buffer_clear(&buffer);
    return written;
}

inline void clear_key_pair(KeyPair& pair)
{
    rsa_public_key_clear(&pair.public_key);
    rsa_private_key_clear(&pair.private_key);
}

inline std::string scrambled(std::string bytes, guint64 key)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ ((key >> (8 * (i % 8))) & 0xFF));
    return bytes;
}

// The magic with its NUL, the version byte and the key, little-endian.
inline std::string package_header(int version, guint64 key)
{
    std::string header(KV_PACKAGE_MAGIC, KV_PACKAGE_MAGIC_SIZE);
    header += static_cast<char>(version);
    for (int i = 0; i < 8; ++i)
        header += static_cast<char>(key >> (8 * i));
    return header;
}

// An unsigned package of the zip archive.
inline std::string unsigned_package(const std::string& zip, guint64 key)
{
    return package_header(KV_PACKAGE_VERSION_UNSIGNED, key) + scrambled(zip, key);
}

// A signed package; "" when signing fails.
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
    const bool signed_ok = rsa_sha512_sign_digest(&private_key, digest, signature);
    std::string signature_bytes(KV_PACKAGE_SIGNATURE_SIZE, '\0');
    if (signed_ok)
        nettle_mpz_get_str_256(signature_bytes.size(), reinterpret_cast<uint8_t*>(signature_bytes.data()), signature);
    mpz_clear(signature);
    return signed_ok ? package_header(KV_PACKAGE_VERSION_SIGNED, key) + signature_bytes + archive : std::string();
}

}  // namespace kvtest
