// SPDX-License-Identifier: GPL-3.0-or-later
// Warcraft III logon and creation values: the verifiers a real BNLS server gave
// for its salts (BNLS 0x04), and a whole exchange against a server side written
// from the protocol's formulas (kit/nls_server.h), so that a wrong formula on
// either side of the client fails.
//
// The BNLS server that gave the verifiers had not been sent 0x0D, so it
// computed with NLS revision 1; Warcraft III's logon uses revision 2. The
// exchange is played in both.

#include "hashing/nls_srp.h"
#include "kit/nls_server.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

using namespace quorvane;
using kit::NlsServer;

namespace {

struct CreationCase {
  const char* account;
  const char* password;
  const char* salt;
  const char* verifier;
};

const CreationCase kCreations[] = {
    {"nlsuser", "wq3nxe8v", "6faeb29e10837d1f3930e21d70aa5bb017b8c86016a772f87f47548572ad8806",
     "91b334d515fb101a83ef2ac5ee5f41fa2221a043442ad48e8f8b0e7d4012e70f"},
    {"MiXeD", "PassWord", "cf9694b23fc60c29f759f0bb7e02662a071f55f37240f126890847fa75f87155",
     "0f39d0bd9c1e0c007c4de6e605f9427210612a370eb862b44365a55ab219d45f"},
};

const QByteArray kClientSecret =
    QByteArray::fromHex("62bf76862df193aa909c94e49fa7ba38f5ad14d7d9cd2d891b3bebf7202685a4");
const QByteArray kServerSecret =
    QByteArray::fromHex("1f0c5a9e3b77d2046a8e91c3f5d6b7a8e9f0a1b2c3d4e5f60718293a4b5c6d7e");

}  // namespace

TEST(NlsSrp, VerifiersMatchBnls) {
  for (const CreationCase& c : kCreations) {
    SCOPED_TRACE(c.account);
    const QByteArray salt = QByteArray::fromHex(c.salt);
    EXPECT_EQ(nls::verifier(NlsRevision::One, c.account, c.password, salt).toHex(), QByteArray(c.verifier));
    EXPECT_EQ(nls::creationValues(NlsRevision::One, c.account, c.password, salt).toHex(),
              QByteArray(c.salt) + c.verifier);
    EXPECT_NE(nls::verifier(NlsRevision::Two, c.account, c.password, salt).toHex(), QByteArray(c.verifier));
  }
}

TEST(NlsSrp, AccountAndPasswordAreUpperCased) {
  const QByteArray salt = QByteArray::fromHex(kCreations[0].salt);
  const QByteArray expected = kCreations[0].verifier;
  EXPECT_EQ(nls::verifier(NlsRevision::One, "NLSUSER", "WQ3NXE8V", salt).toHex(), expected);
  EXPECT_EQ(nls::verifier(NlsRevision::One, "NlsUser", "wq3NXE8v", salt).toHex(), expected);
  // Only ASCII letters fold: a high-bit byte is hashed as it stands.
  EXPECT_NE(nls::verifier(NlsRevision::Two, "nlsuser", "\xE9t\xE9", salt),
            nls::verifier(NlsRevision::Two, "nlsuser", "\xC9T\xC9", salt));
}

// A whole revision-2 logon as an open-source BNLS server computes it for a fixed
// a, salt and B: pins the byte order of every value and the layout of both proofs.
TEST(NlsSrp, ReplayedLogonMatchesAnotherBnlsServer) {
  const QByteArray salt = QByteArray::fromHex("3f4de10bbf41cf3fca9f8774e5baecfd641d9151f8075654b8942daa1f0bc154");
  const QByteArray B = QByteArray::fromHex("89117fa8d7f66fb948945d2f698229f5e713131df84b99ba8d9686aabb261918");
  NlsClient client(NlsRevision::Two, "TestUser", "hunter2", kClientSecret);
  EXPECT_EQ(client.A().toHex(), "498f541c527a7138a63b9bef2194225634632e3f0868d4b0c46595db90caa574");
  EXPECT_EQ(client.proof(salt, B).toHex(), "071c191641c71c3c215b52c16664a8a2ec69f2ba");
  EXPECT_TRUE(client.serverProofMatches(QByteArray::fromHex("a75c795821af1c3092ea6e0b66006ea9aaf2bb0a")));
  EXPECT_EQ(nls::verifier(NlsRevision::Two, "TestUser", "hunter2", salt).toHex(),
            "667b0a4ffbbd123f8de44e30347425f81c41a81c4c8a64e844b4d546a1c6560b");
}

TEST(NlsSrp, CreationPicksAFreshSalt) {
  const QByteArray first = nls::creationValues(NlsRevision::Two, "nlsuser", "wq3nxe8v");
  const QByteArray second = nls::creationValues(NlsRevision::Two, "nlsuser", "wq3nxe8v");
  ASSERT_EQ(first.size(), 64);
  ASSERT_EQ(second.size(), 64);
  EXPECT_NE(first.left(32), second.left(32));
  EXPECT_EQ(first.mid(32), nls::verifier(NlsRevision::Two, "nlsuser", "wq3nxe8v", first.left(32)));
  EXPECT_TRUE(nls::creationValues(NlsRevision::Two, "nlsuser", "wq3nxe8v", QByteArray(31, 'x')).isEmpty());
}

class NlsExchange : public testing::TestWithParam<NlsRevision> {};

INSTANTIATE_TEST_SUITE_P(Revisions, NlsExchange, testing::Values(NlsRevision::One, NlsRevision::Two),
                         [](const testing::TestParamInfo<NlsRevision>& info) {
                           return info.param == NlsRevision::One ? std::string("One") : std::string("Two");
                         });

TEST_P(NlsExchange, LogonAgreesWithTheServer) {
  const NlsRevision revision = GetParam();
  for (const CreationCase& c : kCreations) {
    SCOPED_TRACE(c.account);
    const QByteArray salt = QByteArray::fromHex(c.salt);
    const QByteArray verifier = nls::verifier(revision, c.account, c.password, salt);
    NlsServer server(static_cast<int>(revision), c.account, salt, verifier, kServerSecret);

    NlsClient client(revision, c.account, c.password, kClientSecret);
    ASSERT_EQ(client.A().size(), 32);
    EXPECT_FALSE(client.serverProofMatches(QByteArray(20, '\0')));
    const QByteArray M1 = client.proof(salt + server.B());
    ASSERT_EQ(M1.size(), 20);
    const QByteArray M2 = server.check(client.A(), M1);
    ASSERT_EQ(M2.size(), 20) << "the server refused the proof";
    EXPECT_TRUE(client.serverProofMatches(M2));
    QByteArray forged = M2;
    forged[19] = static_cast<char>(forged[19] ^ 1);
    EXPECT_FALSE(client.serverProofMatches(forged));
    EXPECT_FALSE(client.serverProofMatches(M2.left(19)));

    // The same logon with a random a, and with the password typed in another case.
    NlsClient fresh(revision, QByteArray(c.account).toLower(), QByteArray(c.password).toUpper());
    EXPECT_NE(fresh.A(), client.A());
    const QByteArray freshM1 = fresh.proof(salt, server.B());
    EXPECT_TRUE(fresh.serverProofMatches(server.check(fresh.A(), freshM1)));
  }
}

TEST_P(NlsExchange, WrongPasswordIsRefusedByTheServer) {
  const NlsRevision revision = GetParam();
  const CreationCase& c = kCreations[0];
  const QByteArray salt = QByteArray::fromHex(c.salt);
  NlsServer server(static_cast<int>(revision), c.account, salt, nls::verifier(revision, c.account, c.password, salt),
                   kServerSecret);
  NlsClient client(revision, c.account, "wq3nxe8w", kClientSecret);
  const QByteArray M1 = client.proof(salt, server.B());
  ASSERT_EQ(M1.size(), 20);
  EXPECT_TRUE(server.check(client.A(), M1).isEmpty());
}

TEST(NlsSrp, MalformedServerValuesGiveNoProof) {
  const QByteArray salt = QByteArray::fromHex(kCreations[0].salt);
  const QByteArray modulus = QByteArray::fromHex("87c7238565f61612d91232c7786c977e55b592a08cb68621031899618b1afff8");
  NlsClient client(NlsRevision::Two, "nlsuser", "wq3nxe8v", kClientSecret);
  NlsServer server(2, "nlsuser", salt, nls::verifier(NlsRevision::Two, "nlsuser", "wq3nxe8v", salt), kServerSecret);
  const QByteArray M1 = client.proof(salt, server.B());
  ASSERT_FALSE(M1.isEmpty());
  const QByteArray M2 = server.check(client.A(), M1);

  for (const QByteArray& values : {QByteArray(), salt, salt + server.B().left(31), salt + server.B() + '\0',
                                   salt + QByteArray(32, '\0'), salt + modulus}) {
    SCOPED_TRACE(values.size());
    EXPECT_TRUE(client.proof(values).isEmpty());
    // A refused proof forgets the M2 an earlier one expected.
    EXPECT_FALSE(client.serverProofMatches(M2));
  }
  EXPECT_TRUE(client.proof(salt.left(31), server.B()).isEmpty());
}
