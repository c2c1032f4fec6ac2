// SPDX-License-Identifier: GPL-3.0-or-later
// The voices of channels in the users database: who may claim one, and that
// claims are no change to the users that any keeper must read again.

#include "keeper/sqlite_users_store.h"

#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

using keeper::SqliteUsersStore;
using Mode = SqliteUsersStore::OpenMode;

namespace {

// CreateIfMissing: the first call in a case makes the file and a second call connects to the same
// file.
std::unique_ptr<SqliteUsersStore> Open(const QString& path) {
  QString error;
  auto store = SqliteUsersStore::Open(path, Mode::CreateIfMissing, &error);
  EXPECT_TRUE(store) << error.toStdString();
  return store;
}

// until is the time the claim runs out, in the same units as a case's now.
struct Claim {
  QByteArray bot;
  bool operatorStatus;
  qint64 until;
};

// before, when set, is made through the first connection at now 0, before the tested claim runs
// through the second.
struct VoiceCase {
  const char* name;
  std::optional<Claim> before;  // a claim already made, by another connection
  Claim claim;
  qint64 now;
  QByteArray holder;  // after the claim
  friend void PrintTo(const VoiceCase& row, std::ostream* os) { *os << row.name; }
};

class VoiceClaim : public testing::TestWithParam<VoiceCase> {};

TEST_P(VoiceClaim, GoesToTheRightBot) {
  const VoiceCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("users.db");
  // Two connections to one file, so the holder has to come from the database and not from one
  // connection's memory.
  auto first = Open(path), second = Open(path);
  ASSERT_TRUE(first && second);
  QString error;
  QByteArray holder;
  if (c.before) {
    ASSERT_TRUE(first->ClaimVoice("server\nop room", c.before->bot, c.before->operatorStatus, c.before->until, 0,
                                  &holder, &error))
        << error.toStdString();
    ASSERT_EQ(holder, c.before->bot);
  }
  ASSERT_TRUE(
      second->ClaimVoice("server\nop room", c.claim.bot, c.claim.operatorStatus, c.claim.until, c.now, &holder, &error))
      << error.toStdString();
  EXPECT_EQ(holder, c.holder);
  // The holder is the same seen from either connection.
  ASSERT_TRUE(first->ClaimVoice("server\nop room", "Watcher", false, c.now + 1, c.now, &holder, &error));
  EXPECT_EQ(holder, c.holder);
}

// runOut: Bot's claim ends at 1000 and now is 1000, so it counts as run out and Bot#2 takes it. An
// operator displaces a non-operator but not another operator. namesExact: "bot" is not "Bot", so
// it is no renewal and Bot keeps the voice.
INSTANTIATE_TEST_SUITE_P(
    Rows, VoiceClaim,
    testing::Values(VoiceCase{"free", std::nullopt, {"Bot#2", false, 2000}, 1000, "Bot#2"},
                    VoiceCase{"held", Claim{"Bot", false, 5000}, {"Bot#2", false, 6000}, 1000, "Bot"},
                    VoiceCase{"runOut", Claim{"Bot", true, 1000}, {"Bot#2", false, 6000}, 1000, "Bot#2"},
                    VoiceCase{"renewed", Claim{"Bot", false, 5000}, {"Bot", false, 9000}, 1000, "Bot"},
                    VoiceCase{"operatorOverNone", Claim{"Bot", false, 5000}, {"Bot#2", true, 6000}, 1000, "Bot#2"},
                    VoiceCase{"noneOverOperator", Claim{"Bot", true, 5000}, {"Bot#2", false, 6000}, 1000, "Bot"},
                    VoiceCase{"operatorOverOperator", Claim{"Bot", true, 5000}, {"Bot#2", true, 6000}, 1000, "Bot"},
                    VoiceCase{"namesExact", Claim{"Bot", false, 5000}, {"bot", false, 6000}, 1000, "Bot"}),
    [](const testing::TestParamInfo<VoiceCase>& info) { return std::string(info.param.name); });

TEST(VoiceStore, ChannelsAreApartAndOnlyTheHolderReleases) {
  QTemporaryDir dir;
  auto store = Open(dir.filePath("users.db"));
  ASSERT_TRUE(store);
  QString error;
  QByteArray holder;
  // The part before the newline differs, so these are two channels even though both are named
  // room.
  ASSERT_TRUE(store->ClaimVoice("a\nroom", "Bot", false, 5000, 0, &holder, &error));
  ASSERT_TRUE(store->ClaimVoice("b\nroom", "Bot#2", false, 5000, 0, &holder, &error));
  EXPECT_EQ(holder, "Bot#2") << "another server's channel of the same name is another voice";
  // Bot#2 holds only b, so this release of a succeeds but leaves Bot holding it.
  ASSERT_TRUE(store->ReleaseVoice("a\nroom", "Bot#2", &error));
  ASSERT_TRUE(store->ClaimVoice("a\nroom", "Bot#3", false, 5000, 0, &holder, &error));
  EXPECT_EQ(holder, "Bot") << "a release by a bot that does not hold it changes nothing";
  ASSERT_TRUE(store->ReleaseVoice("a\nroom", "Bot", &error));
  // After the holder's own release the voice is free, so the next claimant gets it.
  ASSERT_TRUE(store->ClaimVoice("a\nroom", "Bot#3", false, 5000, 0, &holder, &error));
  EXPECT_EQ(holder, "Bot#3");
}

// Renewals come every few seconds from every bot: a keeper that reloaded its
// list for each would read the whole file again and again.
TEST(VoiceStore, ClaimsAreNoChangeToTheUsers) {
  QTemporaryDir dir;
  const QString path = dir.filePath("users.db");
  auto writer = Open(path), reader = Open(path);
  ASSERT_TRUE(writer && reader);
  keeper::UsersSnapshot snapshot;
  QString error;
  ASSERT_TRUE(reader->Load(&snapshot, &error));
  // Counts user changes: one PutEntry below moves it up by exactly one.
  const qint64 generation = reader->Generation();
  QByteArray holder;
  ASSERT_TRUE(writer->ClaimVoice("s\nroom", "Bot", true, 5000, 0, &holder, &error));
  ASSERT_TRUE(writer->ClaimVoice("s\nroom", "Bot", true, 9000, 0, &holder, &error));
  ASSERT_TRUE(writer->ReleaseVoice("s\nroom", "Bot", &error));
  // Two claims and a release on the other connection leave both the change flag and the generation
  // untouched.
  EXPECT_FALSE(reader->ChangedElsewhere());
  EXPECT_EQ(reader->Generation(), generation);
  ASSERT_TRUE(writer->PutEntry({"Spammer", 0, false, true, {}, {}, 0}, &error));
  EXPECT_TRUE(reader->ChangedElsewhere());
  EXPECT_EQ(reader->Generation(), generation + 1);
  // A claim of mail that finds it claimed already changes nothing either.
  keeper::Mail mail{0, "Bob", "Alice", "hi", 1};
  ASSERT_TRUE(writer->AddMail(&mail, &error));
  bool claimed = false;
  ASSERT_TRUE(writer->ClaimMail(mail.Id, 5000, 0, &claimed, &error));
  // The reload takes in whatever the first mail claim changed, so the second claim alone is what
  // the last check sees.
  ASSERT_TRUE(reader->Load(&snapshot, &error));
  ASSERT_TRUE(writer->ClaimMail(mail.Id, 5000, 0, &claimed, &error));
  // The mail is still claimed until 5000 and now is 0, so the second claim gets nothing.
  EXPECT_FALSE(claimed);
  EXPECT_FALSE(reader->ChangedElsewhere());
}

}  // namespace
