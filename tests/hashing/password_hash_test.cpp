// SPDX-License-Identifier: GPL-3.0-or-later
// Password hashes against answers a real BNLS server gave (BNLS 0x0B), and the
// edges of the hash's unpadded, zero-filled blocks.

#include "hashing/broken_sha1.h"
#include "hashing/password_hash.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct SingleCase {
  const char* password;
  const char* hash;
};

// BNLS 0x0B, flags 0: the password's bytes as they stand.
const SingleCase kSingle[] = {
    {"wq3nxe8v", "4f5a9d68c31ee61081ba83dbd24998a33a587892"},
    {"password", "ecc80d1d76e758c0b9da8c25ff106aff8e242916"},
    {"", "0123456789abcdeffedcba9876543210f0e1d2c3"},
    {"A", "3a41a4c72f1dc3c5b573c31c0f115df602e6059f"},
    {"Mixed Case 123", "59a59aa08256f716d467b1751e48e3e834e84af8"},
    {"abcdefghijklmnopqrstuvwxyz0123456789", "a0f94287d6c680c12b75b34283ecf18577d984ee"},
};

struct ComposedCase {
  const char* password;
  quint32 clientToken;
  quint32 serverToken;
  const char* hash;
};

// Two BNLS 0x0B requests, as the logon asks them; a real chat server accepts
// these in packet 0x3A.
const ComposedCase kComposed[] = {
    {"wq3nxe8v", 305441741u, 2309737967u, "71e1c768e38fae1a3a16ef73c15f9c4776a436d2"},
    {"wq3nxe8v", 0u, 0u, "69302b03b6ee085957ca751c730fd1acad273c17"},
    {"wq3nxe8v", 4294967295u, 1u, "dbc2d369153c51da565b09cf928cb50f79c99d6f"},
    {"password", 305441741u, 2309737967u, "4f58b77ea7b750eebd8a72ca7f120bd8c67ddbd4"},
    {"password", 0u, 0u, "e50076ece5c0445e2c2b40b1865a2b002991a840"},
    {"password", 4294967295u, 1u, "811953b83a2adc1f5df9d1afcc0b4fa10c94f713"},
    {"", 305441741u, 2309737967u, "63a60d6e8d75e75e4627f6bbe6216f8cb3495902"},
    {"", 0u, 0u, "4e57d3e7a327441145f3d3d3725c9a5cf6f57b85"},
    {"", 4294967295u, 1u, "c5912125eb289c6ccf1a173620a0a9c5f691ffdd"},
    {"A", 305441741u, 2309737967u, "fccd3a9330b8d0cbd3ecdeb6e0c02a5e12cdc067"},
    {"A", 0u, 0u, "f1ffc31c8ffea4df47caee7a91b631ad585b2eb3"},
    {"A", 4294967295u, 1u, "7d023c1ca8c24738b41b68773b35e2b213cf9996"},
    {"Mixed Case 123", 305441741u, 2309737967u, "817dfd3eff17241f819a7b7b192c11dcf111a724"},
    {"Mixed Case 123", 0u, 0u, "c81bd1e5e935f6f4f6cc9c9606c9dfd6e0e3bc50"},
    {"Mixed Case 123", 4294967295u, 1u, "dc4980e2824b8fb3967db58c12875d26b2555d99"},
    {"abcdefghijklmnopqrstuvwxyz0123456789", 305441741u, 2309737967u, "80607f593ce690c266331fd6220904b05bef3341"},
    {"abcdefghijklmnopqrstuvwxyz0123456789", 0u, 0u, "016d4065a414c2d91d2138e9c56b652006ab0ea4"},
    {"abcdefghijklmnopqrstuvwxyz0123456789", 4294967295u, 1u, "277bb14ba7b291c87237adea74dd57e6018d6473"},
};

QByteArray zeros(qsizetype n) { return QByteArray(n, '\0'); }

}  // namespace

TEST(PasswordHash, SingleHashesMatchBnls) {
  for (const SingleCase& c : kSingle) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(singlePasswordHash(c.password).toHex(), QByteArray(c.hash));
  }
}

TEST(PasswordHash, ComposedHashesMatchBnls) {
  for (const ComposedCase& c : kComposed) {
    SCOPED_TRACE(testing::Message() << c.password << " " << c.clientToken << " " << c.serverToken);
    EXPECT_EQ(composedPasswordHash(c.password, c.clientToken, c.serverToken).toHex(), QByteArray(c.hash));
  }
}

// The hash reads little-endian words of unsigned bytes: a byte of 0x80 or more
// must not spread its sign over the other three bytes of its word, and case is
// not folded.
TEST(PasswordHash, HighBitBytesStayInTheirByte) {
  const QByteArray high = singlePasswordHash("\xFF");
  EXPECT_NE(high, singlePasswordHash("\xFF\xFF\xFF\xFF"));
  EXPECT_NE(singlePasswordHash("\x80"), singlePasswordHash(QByteArray("\x80\xFF\xFF\xFF", 4)));
  EXPECT_NE(singlePasswordHash("\xE9t\xE9"), singlePasswordHash("\xC9T\xC9"));
  EXPECT_EQ(high.size(), 20);
  EXPECT_NE(high, singlePasswordHash(""));
}

// No padding, no length: the last block is filled with zero bytes, so trailing
// zero bytes within that block change nothing, while a further whole block of
// zeros does. A password of exactly 64 bytes is one block, not two.
TEST(PasswordHash, BlockEdges) {
  const QByteArray letters = "The quick brown fox jumps over the lazy dog, then naps for a bit!!";
  for (qsizetype length : {1, 63, 64, 65, 128}) {
    SCOPED_TRACE(length);
    QByteArray password = letters.repeated(2).left(length);
    const qsizetype toBlockEnd = (64 - length % 64) % 64;
    EXPECT_EQ(brokenSha1(password), brokenSha1(password + zeros(toBlockEnd)));
    EXPECT_NE(brokenSha1(password), brokenSha1(password + zeros(toBlockEnd + 64)));
  }
  EXPECT_NE(brokenSha1(letters.left(64)), brokenSha1(letters.left(63)));
  EXPECT_EQ(brokenSha1(zeros(0)), QByteArray::fromHex("0123456789abcdeffedcba9876543210f0e1d2c3"));
  EXPECT_NE(brokenSha1(zeros(1)), brokenSha1(zeros(0)));
}
