// SPDX-License-Identifier: GPL-3.0-or-later
// CD-key decoding and the blocks of packet 0x51 against answers a real BNLS
// server gave (BNLS 0x01, with the client token it chose), and keys that must be
// refused.

#include "hashing/cdkey_block.h"
#include "hashing/cdkey_decoder.h"
#include "hashing/cdkey_text.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace quorvane;

namespace {

// One decoding and key-block case: a key as typed, the two tokens fed to keyBlock, the product and
// public values the decoder must find, and the block expected as lowercase hex.
struct BlockCase {
  const char* product;
  const char* key;
  quint32 clientToken;
  quint32 serverToken;
  quint32 productValue;
  quint32 publicValue;
  const char* block;
};

// Each key appears in three rows with the server tokens 305441741, 0 and 3735928559 and a
// different client token. Its decoded values stay the same across the three rows while the
// expected block changes, so the rows show that both tokens reach the block.
const BlockCase kBlocks[] = {
    {"STAR", "2068442038415", 354876183u, 305441741u, 1u, 3982117u,
     "0d0000000100000025c33c000000000061358b2c8fe1c5a175aa9225fbc4dba8420dbdf5"},
    {"STAR", "2068442038415", 996867888u, 0u, 1u, 3982117u,
     "0d0000000100000025c33c00000000007bc9a0ece1260301c9fc6fd9fd81bc9a35629a90"},
    {"STAR", "2068442038415", 158756377u, 3735928559u, 1u, 3982117u,
     "0d0000000100000025c33c0000000000494e0e6a702883dd84277c0e50ba1d182a832d08"},
    {"SEXP", "0709520653471", 1830517552u, 305441741u, 2u, 3694671u,
     "0d000000020000004f60380000000000762cb3ec4ae5cda3076abdb544cc7a11abe5c2e5"},
    {"SEXP", "0709520653471", 1784193836u, 0u, 2u, 3694671u,
     "0d000000020000004f603800000000001ae44c6c8093bafc3d23ff4dfcd2ef6f3e4c2a9e"},
    {"SEXP", "0709520653471", 1787950622u, 3735928559u, 2u, 3694671u,
     "0d000000020000004f60380000000000903ec8ce25108f13192a3a293c7836518a8b6c95"},
    {"D2DV", "4X2EV76JN6KKHNMC", 2059098133u, 305441741u, 6u, 1972451u,
     "1000000006000000e3181e0000000000d5f7721b54320f49857b89e89148280f13805a4d"},
    {"D2DV", "4X2EV76JN6KKHNMC", 1207929555u, 0u, 6u, 1972451u,
     "1000000006000000e3181e0000000000e585029ac0b7256977b871e4779e5803669f929b"},
    {"D2DV", "4X2EV76JN6KKHNMC", 1574262541u, 3735928559u, 6u, 1972451u,
     "1000000006000000e3181e00000000003b6b4088235ab6c08cb8d4bb4525de169b77712a"},
    {"D2XP", "ZMCHH9C4T72MKPPC", 352209072u, 305441741u, 10u, 439579u,
     "100000000a0000001bb50600000000002abc10081e2bcbcb1f755991f9133c0fc2cc7591"},
    {"D2XP", "ZMCHH9C4T72MKPPC", 1615628934u, 0u, 10u, 439579u,
     "100000000a0000001bb506000000000059469ef486fde90b2ba7dcd9f05e7588e991f8d8"},
    {"D2XP", "ZMCHH9C4T72MKPPC", 1997733956u, 3735928559u, 10u, 439579u,
     "100000000a0000001bb5060000000000d3cac86dde3881e21354d2b66c53d68195c2f565"},
    {"WAR3", "HTGVXRBFBDWVMB9BB9YDK4JYF6", 787946574u, 305441741u, 23006u, 32262079u,
     "1a000000de590000bf47ec0100000000381003fc5922fd834f54a410fb13a901eeaf96e4"},
    {"WAR3", "HTGVXRBFBDWVMB9BB9YDK4JYF6", 1977223946u, 0u, 23006u, 32262079u,
     "1a000000de590000bf47ec0100000000e44949f9010a9c7cfd47eca68d99e536c328e677"},
    {"WAR3", "HTGVXRBFBDWVMB9BB9YDK4JYF6", 1134259310u, 3735928559u, 23006u, 32262079u,
     "1a000000de590000bf47ec01000000005157fc18d4665f3c0a48d214facbdf438d0c1b43"},
};

}  // namespace

// Each row is checked twice: the decoded fields against the case's values, then the whole block
// byte for byte.
TEST(CdKey, BlocksMatchBnls) {
  for (const BlockCase& c : kBlocks) {
    SCOPED_TRACE(testing::Message() << c.product << " " << c.key << " server token " << c.serverToken);
    const CdKeyDecoding decoding = decodeCdKey(c.key);
    ASSERT_TRUE(decoding);
    // The keys here are already canonical, with no dashes or blanks, so the decoded length equals
    // the length of the string.
    EXPECT_EQ(decoding.key.keyLength, static_cast<quint32>(qstrlen(c.key)));
    EXPECT_EQ(decoding.key.product, c.productValue);
    EXPECT_EQ(decoding.key.publicValue, c.publicValue);
    // keyBlock is handed the key text, not the decoding above, so a fault in either path fails on
    // its own.
    const std::optional<QByteArray> block = keyBlock(c.key, c.clientToken, c.serverToken);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->toHex(), QByteArray(c.block));
  }
}

// Separators, letter case and layout must not change the result: normalizing gives the canonical
// key, and the block for the typed form equals the block for the canonical one.
TEST(CdKey, TypedFormsGiveTheSameBlock) {
  const struct {
    const char* typed;
    const char* canonical;
  } cases[] = {
      {"2068-44203-8415", "2068442038415"},
      {" 2068 4420 3841 5 ", "2068442038415"},
      {"4x2e-v76j-n6kk-hnmc", "4X2EV76JN6KKHNMC"},
      {"zmchh9c4t72mkppc", "ZMCHH9C4T72MKPPC"},
      {"htgvxr-bfbdwv-mb9bb9-ydk4jy-f6", "HTGVXRBFBDWVMB9BB9YDK4JYF6"},
      {"HTGVX\tRBFBD\r\nWVMB9BB9YDK4JYF6", "HTGVXRBFBDWVMB9BB9YDK4JYF6"},
  };
  // The tab and CR LF row shows that blanks include all of this whitespace, not only spaces. Fixed
  // tokens are used so that only the key text differs between the two blocks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(normalizeCdKey(c.typed), QByteArray(c.canonical));
    EXPECT_EQ(keyBlock(c.typed, 0x12345678u, 0x9ABCDEF0u), keyBlock(c.canonical, 0x12345678u, 0x9ABCDEF0u));
  }
}

// Each rejected key must report its one reason and give no block. The underscore row is 15
// characters, so it reports WrongLength rather than BadCharacter; length is therefore judged
// before the characters are. The NUL row is built with an explicit size of 13 so the embedded zero
// byte is kept rather than ending the string.
TEST(CdKey, InvalidKeysAreRefused) {
  const struct {
    QByteArray key;
    CdKeyError error;
  } cases[] = {
      {"", CdKeyError::WrongLength},
      {"206844203841", CdKeyError::WrongLength},     // 12 digits
      {"20684420384150", CdKeyError::WrongLength},   // 14 digits
      {"4X2EV76JN6KKHNM", CdKeyError::WrongLength},  // 15 characters
      {"HTGVXRBFBDWVMB9BB9YDK4JYF", CdKeyError::WrongLength},
      {"2068442038416", CdKeyError::BadChecksum},  // last digit off by one
      {"2068442038514", CdKeyError::BadChecksum},  // two digits swapped
      {"0709520653470", CdKeyError::BadChecksum},
      {"4X2EV76JN6KKHNMB", CdKeyError::BadChecksum},  // last character changed
      {"X42EV76JN6KKHNMC", CdKeyError::BadChecksum},  // two characters swapped
      {"ZMCHH9C4T72MKPPB", CdKeyError::BadChecksum},
      {"206844203841A", CdKeyError::BadCharacter},
      {"2068442.38415", CdKeyError::BadCharacter},
      {"4X2EV76JN6KKHNM1", CdKeyError::BadCharacter},  // 1 is in no alphabet
      {"4X2EV76JN6KKHNMY", CdKeyError::BadCharacter},  // Y only in 26-character keys
      {"4X2EV76JN6KKHNMO", CdKeyError::BadCharacter},
      {"HTGVXRBFBDWVMB9BB9YDK4JYF0", CdKeyError::BadCharacter},
      {"HTGVXRBFBDWVMB9BB9YDK4JYFI", CdKeyError::BadCharacter},
      {"HTGVXRBFBDWVMB9BB9YDK4JYF\xC6", CdKeyError::BadCharacter},
      {QByteArray("2068442\0038415", 13), CdKeyError::BadCharacter},
      {"2068_44203_8415", CdKeyError::WrongLength},  // only dashes and blanks are separators
  };
  // The trace prints the key as hex because some keys hold bytes that do not print.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.toHex().toStdString());
    EXPECT_EQ(decodeCdKey(c.key).error, c.error);
    EXPECT_FALSE(keyBlock(c.key, 1, 2));
  }
}

// Every key of the right length and alphabet decodes without reading outside
// its tables, whatever its values (the extremes of each alphabet included).
TEST(CdKey, ExtremeKeysDecode) {
  // Three 26-character keys made of one letter repeated, from the ends of that alphabet, all must
  // decode to a 10-byte private value and a 36-byte block.
  for (const char* key : {"ZZZZZZZZZZZZZZZZZZZZZZZZZZ", "22222222222222222222222222", "YYYYYYYYYYYYYYYYYYYYYYYYYY"}) {
    SCOPED_TRACE(key);
    const CdKeyDecoding decoding = decodeCdKey(key);
    ASSERT_TRUE(decoding);
    EXPECT_EQ(decoding.key.privateValue.size(), 10);
    // The optional is dereferenced without a check. This relies on the ASSERT above, since a key
    // that decodes is expected to give a block.
    EXPECT_EQ(keyBlock(key, 1, 2)->size(), 36);
  }
  // Pairs past 0x1FF (ZZ is 575) keep only their low byte; these either decode
  // or fail their check, nothing else.
  for (const char* key :
       {"ZZZZZZZZZZZZZZZZ", "2222222222222222", "2Z2Z2Z2Z2Z2Z2Z2Z", "0000000000000", "9999999999999"}) {
    // A 16- or 13-character key either decodes to a 4-byte private value or fails only its
    // checksum; any other error fails the test.
    SCOPED_TRACE(key);
    const CdKeyDecoding decoding = decodeCdKey(key);
    if (decoding)
      EXPECT_EQ(decoding.key.privateValue.size(), 4);
    else
      EXPECT_EQ(decoding.error, CdKeyError::BadChecksum);
  }
}

// Sixteen draws need only hold two distinct values. A chance repeat does not fail the test, but a
// token that never changes does.
TEST(CdKey, ClientTokensAreFreshPerLogon) {
  QSet<quint32> tokens;
  for (int i = 0; i < 16; ++i) tokens.insert(newClientToken());
  EXPECT_GT(tokens.size(), 1);
}
