#pragma once

// Layout packages built in tests (support/package_signing.h), signed with a
// throwaway 4096-bit key pair made once per test program.

#include "foundation/package.h"
#include "support/package_signing.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace kvtest {

inline KeyPair* key_pair = nullptr;

inline const KeyPair& test_key_pair()
{
    if (key_pair)
        return *key_pair;
    key_pair = new KeyPair;
    EXPECT_TRUE(make_key_pair(*key_pair, 4096, 20240611));
    return *key_pair;
}

// For a suite's TearDownTestSuite.
inline void free_test_key_pair()
{
    if (!key_pair)
        return;
    clear_key_pair(*key_pair);
    delete key_pair;
    key_pair = nullptr;
}

}  // namespace kvtest
