// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a users database: a SQLite file to a PostgreSQL database and back,
// every kind of row arriving as it was; never into one that holds users.

#include "keeper/copy_users.h"
#include "keeper/users_store_address.h"

#include "kit/postgres_server.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using keeper::CopiedUsers;
using keeper::ScriptValues;
using keeper::UsersSnapshot;
using keeper::UsersStore;
using Mode = keeper::SqliteUsersStore::OpenMode;

namespace {

// Opens a SQLite file or a server database by its address, creating it if missing; a failure is
// recorded but null is still returned, so callers assert on the result to stop there.
std::unique_ptr<UsersStore> OpenOrFail(const QString& address) {
  QString error;
  auto store = keeper::OpenUsersStore(address, Mode::CreateIfMissing, &error);
  EXPECT_TRUE(store) << error.toStdString();
  return store;
}

struct Contents {
  UsersSnapshot users;
  std::vector<ScriptValues::Stored> values;
  std::vector<keeper::HistoryRow> history;
};

// Reads a store into a form two stores can be compared in: ids the target numbers afresh are
// zeroed, and entries and bans are sorted, so only content counts and not the order a store keeps
// rows in.
Contents Read(UsersStore& store) {
  Contents c;
  QString error;
  EXPECT_TRUE(store.Load(&c.users, &error)) << error.toStdString();
  EXPECT_TRUE(store.Values()->AllValues(&c.values, &error)) << error.toStdString();
  EXPECT_TRUE(store.ReadHistory({}, 1000, &c.history, &error)) << error.toStdString();
  // History rows are numbered afresh too, in the same order.
  for (keeper::HistoryRow& h : c.history) h.Id = 0;
  // Mail is numbered afresh where it lands: compared without its number.
  for (keeper::Mail& m : c.users.Mails) m.Id = 0;
  auto byName = [](const auto& a, const auto& b) { return a.Name < b.Name; };
  std::sort(c.users.Entries.begin(), c.users.Entries.end(), byName);
  std::sort(c.users.Bans.begin(), c.users.Bans.end(), [](const keeper::Ban& a, const keeper::Ban& b) {
    return std::tie(a.Channel, a.Name) < std::tie(b.Channel, b.Name);
  });
  return c;
}

TEST(CopyUsers, FileToServerAndBackKeepsEveryRow) {
  QString why;
  PostgresServer* server = PostgresServer::Shared(&why);
  // Skipped, not failed, when no PostgreSQL server can be had; why says what was missing.
  if (!server) GTEST_SKIP() << why.toStdString();
  QTemporaryDir dir;
  const QString first = dir.filePath("first.db");
  const QString middle = server->Address(server->NewDatabase());
  const QString last = dir.filePath("last.db");

  auto source = OpenOrFail(first);
  ASSERT_TRUE(source);
  QString error;
  // Bytes that are not valid UTF-8 on their own, and a control byte, placed in names, reasons,
  // channels, mail and history, so every column must carry raw bytes through both kinds of store.
  const QByteArray odd = "caf\xe9\x01";
  ASSERT_TRUE(source->PutEntry({"Veteran", 90, true, false, {}, "owner", 12345, keeper::kOwnerRank}, &error));
  ASSERT_TRUE(source->PutEntry({"Lurker*", 0, false, true, "lurks " + odd, "Veteran", 12346, 90}, &error));
  ASSERT_TRUE(source->PutEntry({odd + "name", 5, false, false, {}, {}, 3, 0}, &error));
  ASSERT_TRUE(source->PutBan({"Clan Test", "Evader", "why", "Bob", 6, 40}, &error));
  ASSERT_TRUE(source->PutBan({"Op " + odd, "Evader", "", "owner", 7, keeper::kOwnerRank}, &error));
  keeper::Mail kept{0, "Veteran", "Bob", "welcome back\nline two", 5};
  keeper::Mail gone{0, "Veteran", "Bob", "taken", 6};
  keeper::Mail claimed{0, "friend", odd, "hi", 8};
  // Three mails are added and one taken, so two remain to copy; the third is claimed, and its
  // claim must not arrive in the copy.
  ASSERT_TRUE(source->AddMail(&gone, &error) && source->AddMail(&kept, &error) && source->AddMail(&claimed, &error));
  bool done = false;
  ASSERT_TRUE(source->TakeMail(gone.Id, &done, &error) && done);
  ASSERT_TRUE(source->ClaimMail(claimed.Id, 99, 1, &done, &error) && done);
  ASSERT_TRUE(source->Values()->PutValue("seen.js", "seen:bob", R"({"at":1})", &error));
  ASSERT_TRUE(
      source->Values()->PutValue("quotes.js", QString::fromUtf8("k\u00e9"), QString::fromUtf8("\"\u2603\""), &error));
  // A removed rule leaves a gap in the numbers, which the history names: kept.
  keeper::Rule dropped{0, keeper::Rule::Kind::Ping, {}, 300, 0, {}, "owner", 8};
  keeper::Rule flood{0, keeper::Rule::Kind::Flood, "join", 3, 10, "rejoins " + odd, "Veteran", 9, 90};
  ASSERT_TRUE(source->PutRule(&dropped, &error) && source->PutRule(&flood, &error));
  ASSERT_TRUE(source->RemoveRule(dropped.Id, "owner", &done, &error) && done);
  keeper::HistoryRow kick{0, 10, "kick", "flood rule 2", "Evader", "Clan Test", odd, "Bot" + odd};
  ASSERT_TRUE(source->AddHistory(&kick, &error));

  Contents expected = Read(*source);
  for (keeper::Mail& m : expected.users.Mails) m.ClaimedUntil = 0;  // a claim is a running bot's
  ASSERT_EQ(expected.users.Mails.size(), 2u);

  QString hops[] = {first, middle, last};
  // Two hops, file to server and server to file, each copying what the hop before wrote, and each
  // target compared with what the first file held; rules are compared with their ids, so the gap
  // left by the removed rule must survive both hops.
  for (int hop = 0; hop < 2; ++hop) {
    auto from = OpenOrFail(hops[hop]);
    auto to = OpenOrFail(hops[hop + 1]);
    ASSERT_TRUE(from && to);
    CopiedUsers copied;
    ASSERT_TRUE(keeper::CopyUsers(*from, *to, &copied, &error)) << error.toStdString();
    EXPECT_EQ(copied.Entries, 3);
    EXPECT_EQ(copied.Bans, 2);
    EXPECT_EQ(copied.Mails, 2);
    EXPECT_EQ(copied.Values, 2);
    EXPECT_EQ(copied.Rules, 1);
    EXPECT_EQ(copied.History, 7);  // 3 entries and 2 rules added, a rule removed, a kick
    const Contents got = Read(*to);
    EXPECT_EQ(got.users.Entries, expected.users.Entries) << hops[hop + 1].toStdString();
    EXPECT_EQ(got.users.Bans, expected.users.Bans);
    EXPECT_EQ(got.users.Mails, expected.users.Mails);
    EXPECT_EQ(got.values, expected.values);
    EXPECT_EQ(got.users.Rules, expected.users.Rules);
    EXPECT_EQ(got.history, expected.history);
  }

  // Into a database that holds users: refused, nothing added.
  auto from = OpenOrFail(first);
  auto to = OpenOrFail(middle);
  CopiedUsers copied;
  EXPECT_FALSE(keeper::CopyUsers(*from, *to, &copied, &error));
  EXPECT_TRUE(error.contains("copy into an empty one")) << error.toStdString();
  EXPECT_EQ(Read(*to).users.Mails.size(), 2u);
}

}  // namespace
