// SPDX-License-Identifier: GPL-3.0-or-later
// Ranks hold against users who try to get around them: hostile conversations
// (events in, lines out) whose every chat line is then cut as the bot's chat
// path cuts it. No line a user caused may be read as a server command, no
// pattern outranks the users it covers, and no flood of commands buries the bot.

#include "../keeper/keeper_script.h"
#include "flow/chat_text.h"
#include "keeper/keeper.h"
#include "keeper/name_rules.h"
#include "keeper/sqlite_users_store.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using keeper::Action;
using keeper::Entry;
using keeper::Keeper;
using keeper::KeeperConfig;
using keeper::Output;
using keeper::SqliteUsersStore;
using keeper_test::Render;

namespace {

std::vector<Entry> Seeds() {
  std::vector<Entry> entries;
  const auto ranked = [&](const char* name, int rank) { entries.push_back({name, rank, false, false, {}, "seed", 1}); };
  ranked("Boss", 90);
  ranked("Clan*", 90);
  ranked("Bob", 80);
  ranked("Carol", 70);
  ranked("Dan", 60);
  ranked("Erin", 50);
  ranked("Gina", 10);
  ranked("Hank", 1);
  ranked("Mem*", 30);
  return entries;
}

// Answers every script command with the text it was given.
struct Echo final : keeper::ExtraCommands {
  std::optional<keeper::ExtraCommand> FindCommand(const QByteArray& name) const override {
    if (name == "echo") return keeper::ExtraCommand{"echo", 0, {}};
    return std::nullopt;
  }
  std::vector<keeper::ExtraCommand> Commands() const override { return {{"echo", 0, {}}}; }
  void RunCommand(const QByteArray&, const QByteArray&, int, bool, const QByteArray& args, Answer answer) override {
    answer(args);
  }
};

// One bot keeping "Clan Test" with operator status, on a clock the test moves.
struct Channel {
  QTemporaryDir dir;
  std::unique_ptr<SqliteUsersStore> store;
  qint64 now = 1'750'000'000'000;
  std::unique_ptr<Keeper> keeper;

  explicit Channel(KeeperConfig config = {}) {
    QString error;
    store = SqliteUsersStore::Open(dir.filePath("users.db"), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    EXPECT_TRUE(store) << error.toStdString();
    for (const Entry& entry : Seeds()) EXPECT_TRUE(store->PutEntry(entry, &error));
    keeper = Another(config);
  }
  // A keeper of another bot on the same database.
  std::unique_ptr<Keeper> Another(KeeperConfig config = {}) {
    auto k = std::make_unique<Keeper>(*store, std::move(config), [this] { return now; });
    QString error;
    EXPECT_TRUE(k->Load(&error)) << error.toStdString();
    k->SetExtraCommands(std::make_shared<Echo>());
    k->LoggedOnAs("Keeper");
    k->JoinedChannel("Clan Test");
    k->UserInChannel("Keeper", Keeper::kOperatorFlag);
    return k;
  }
  // The event, a little later than the last: the users' allowance of commands fills up between them.
  Output At(qint64 later, const std::function<Output(Keeper&)>& event) {
    now += later;
    return event(*keeper);
  }
  keeper::UsersSnapshot Stored() {
    keeper::UsersSnapshot snapshot;
    QString error;
    EXPECT_TRUE(store->Load(&snapshot, &error));
    return snapshot;
  }
};

// Every line the output would put on the wire, as the chat path cuts it.
QByteArrayList Wire(const Output& out) {
  QByteArrayList lines;
  for (const Action& action : out.Actions) {
    if (action.kind != Action::Kind::Chat) {
      lines << action.Line;
      continue;
    }
    lines << quorvane::splitChatText(action.Line);
  }
  return lines;
}

// A line a user caused may be read as a command only as a whisper to `whom` or an emote.
void ExpectNoCommand(const Output& out, const QByteArray& whom) {
  for (const Action& action : out.Actions) EXPECT_NE(action.kind, Action::Kind::Command) << Render(action).data();
  for (const QByteArray& line : Wire(out)) {
    if (!quorvane::mayReadAsCommand(line)) continue;
    EXPECT_TRUE(line.startsWith("/w " + whom + ' ') || line.startsWith("/me ")) << ::testing::PrintToString(line);
  }
}

const QByteArray kBlanks[] = {" ", "   ", "\t", QByteArray("\0", 1), "\xC2\xA0", "\xE2\x80\x8B", "\xE3\x80\x80"};

// A rank-50 user's say, a rank-80 user's greeting, a rank-10 user's mail and a
// script command's answer, each long enough to be cut at every point before a
// blank and a command.
TEST(HostileUsers, NoTextTheyCauseIsReadAsACommand) {
  Channel c;
  for (int letters = 0; letters <= 185; ++letters) {
    for (const QByteArray& blank : kBlanks) {
      SCOPED_TRACE(std::to_string(letters) + " letters, blank " + blank.toHex().toStdString());
      const QByteArray text = QByteArray(letters, 'a') + blank + "/ban Boss";
      // Each user's allowance of commands has filled up again since the last round.
      c.now += 3 * Keeper::kCommandRefillMs;
      ExpectNoCommand(c.At(1, [&](Keeper& k) { return k.UserTalk("Erin", ".say " + text); }), "Erin");
      ExpectNoCommand(c.At(1, [&](Keeper& k) { return k.UserTalk("Erin", ".echo " + text); }), "Erin");
      ExpectNoCommand(c.At(1, [&](Keeper& k) { return k.WhisperFromUser("Erin", ".echo " + text); }), "Erin");
      c.At(1, [&](Keeper& k) { return k.UserTalk("Bob", ".greet " + text); });
      ExpectNoCommand(c.At(1, [&](Keeper& k) { return k.UserJoins("Visitor", 0); }), "Visitor");
      c.At(1, [&](Keeper& k) { return k.UserLeaves("Visitor"); });
      c.At(1, [&](Keeper& k) { return k.UserTalk("Bob", ".greet off"); });
      c.At(1, [&](Keeper& k) { return k.UserTalk("Gina", ".mail Hank " + text); });
      const Output mail = c.At(1, [&](Keeper& k) { return k.UserJoins("Hank", 0); });
      c.At(1, [&](Keeper& k) { return k.UserLeaves("Hank"); });
      ASSERT_EQ(mail.Actions.size(), 1u);
      const QByteArrayList whispered = Wire(mail);
      EXPECT_TRUE(whispered.value(0).startsWith("/w Hank Mail from Gina:"));
      for (const QByteArray& line : whispered) EXPECT_TRUE(line.startsWith("/w Hank ")) << line.data();
      ExpectNoCommand(mail, "Hank");
    }
  }
}

struct Joining {
  const char* user;
  bool removed;
};

// An entry made by a user never removes anyone ranked as high as that user was,
// whether the rank comes from an own entry or a pattern, and even after the
// author is gone.
TEST(HostileUsers, APatternNeverOutranksTheUsersItCovers) {
  Channel c;
  const auto joins = [&](const Joining& j) {
    SCOPED_TRACE(j.user);
    const Output out = c.At(1000, [&](Keeper& k) { return k.UserJoins(j.user, 0); });
    bool removed = false;
    for (const Action& a : out.Actions) removed = removed || a.kind == Action::Kind::Removal;
    EXPECT_EQ(removed, j.removed);
    c.At(1000, [&](Keeper& k) { return k.UserLeaves(j.user); });
  };
  c.At(1000, [](Keeper& k) { return k.UserTalk("Carol", ".shitadd ClanBos? bye"); });
  for (const Joining& j : {Joining{"ClanBoss", false}, Joining{"ClanBosX", false}}) joins(j);
  c.At(3000, [](Keeper& k) { return k.UserTalk("Carol", ".shitadd * all"); });
  // Users with an own entry take their flags from it; the rest are judged by the patterns.
  const Joining everyone[] = {{"Boss", false},     {"ClanMate", false},   {"Bob", false},
                              {"Dan", false},      {"Member1", true},     {"Stranger", true},
                              {"ClanBoss", false}, {"d2char*Bob", false}, {"d2char*Nobody", true}};
  for (const Joining& j : everyone) joins(j);
  // The author loses the rank; the entries keep the one they were made with.
  c.At(3000, [](Keeper& k) { return k.OwnerLine(".rem Carol"); });
  for (const Joining& j : everyone) joins(j);
  joins({"Carol", true});
  // A ban keeps its author's rank too.
  c.At(3000, [](Keeper& k) { return k.UserTalk("Bob", ".ban Rando spam"); });
  c.At(3000, [](Keeper& k) { return k.OwnerLine(".add Rando 85"); });
  c.At(3000, [](Keeper& k) { return k.OwnerLine(".shitdel *"); });
  joins({"Rando", false});
  // What the owner shitlists goes for everyone; the stored entries say who made them and with what rank.
  c.At(3000, [](Keeper& k) { return k.OwnerLine(".shitadd Clan* owner's decision"); });
  joins({"ClanMate", true});
  for (const Entry& e : c.Stored().Entries) {
    if (e.Name == "ClanBos?") {
      EXPECT_EQ(e.AuthorRank, 70);
    }
    if (e.Name == "Clan*") {
      EXPECT_EQ(e.AuthorRank, keeper::kOwnerRank);
    }
  }
}

// A flood of commands from one user: a burst is answered, then one short
// notice, then nothing until the allowance fills again; the mail saved stays
// within the per-sender limit whatever the number of names.
TEST(HostileUsers, AFloodOfCommandsIsCutShort) {
  Channel c;
  qsizetype lines = 0;
  qsizetype slowDowns = 0;
  constexpr int kFlood = 10'000;
  constexpr qint64 kApart = 10;  // a hundred commands a second
  for (int i = 0; i < kFlood; ++i) {
    const Output out = c.At(
        kApart, [&](Keeper& k) { return k.WhisperFromUser("Gina", ".mail name" + QByteArray::number(i) + " hello"); });
    for (const Action& a : out.Actions) {
      ++lines;
      if (a.Line.endsWith(Keeper::kSlowDown)) ++slowDowns;
    }
  }
  const qint64 allowance = Keeper::kCommandBurst + kFlood * kApart / Keeper::kCommandRefillMs + 1;
  EXPECT_LE(lines, 2 * allowance);
  EXPECT_GE(slowDowns, 1);
  EXPECT_LE(c.Stored().Mails.size(), 20u);  // one sender's share
  // The same for an answer-only command, and other users are not held up by it.
  lines = 0;
  for (int i = 0; i < kFlood; ++i) {
    lines += qsizetype(c.At(kApart, [](Keeper& k) { return k.UserTalk("Hank", ".whoami"); }).Actions.size());
  }
  EXPECT_LE(lines, 2 * allowance);
  EXPECT_EQ(Wire(c.At(kApart, [](Keeper& k) { return k.UserTalk("Erin", ".whoami"); })),
            QByteArrayList{"You are Erin, rank 50."});
}

// A mail leaves the database only once its whisper has left the bot; a
// whisper that cannot leave gives it back, and another bot leaves a mail alone
// while one delivers it.
TEST(HostileUsers, MailLeavesTheDatabaseOnlyOnceItsWhisperLeft) {
  Channel c;
  c.At(1000, [](Keeper& k) { return k.UserTalk("Gina", ".mail Hank see you at eight"); });
  const std::unique_ptr<Keeper> other = c.Another();
  const Output first = c.At(1000, [](Keeper& k) { return k.UserJoins("Hank", 0); });
  ASSERT_EQ(Wire(first), QByteArrayList{"/w Hank Mail from Gina: see you at eight"});
  const qint64 ticket = first.Actions[0].Ticket;
  ASSERT_NE(ticket, 0);
  EXPECT_EQ(c.Stored().Mails.size(), 1u);
  EXPECT_TRUE(other->UserJoins("Hank", 0).Actions.empty()) << "claimed by the first bot";
  // The send queue could not take it: the mail is there for the next time.
  const Output dropped = c.keeper->ChatDropped(ticket);
  ASSERT_EQ(dropped.Notices.size(), 1u);
  EXPECT_EQ(dropped.Notices[0].kind, keeper::Notice::Kind::Refused);
  ASSERT_EQ(c.Stored().Mails.size(), 1u);
  EXPECT_EQ(c.Stored().Mails[0].ClaimedUntil, 0);
  const Output again = c.At(1000, [](Keeper& k) { return k.WhisperFromUser("Hank", "hi"); });
  ASSERT_EQ(again.Actions.size(), 1u);
  EXPECT_TRUE(c.keeper->ChatLeft(ticket).Empty()) << "an old ticket is told once";
  const Output left = c.keeper->ChatLeft(again.Actions[0].Ticket);
  ASSERT_EQ(left.Notices.size(), 1u);
  EXPECT_EQ(left.Notices[0].What, "mail from Gina delivered");
  EXPECT_TRUE(c.Stored().Mails.empty());
}

}  // namespace
