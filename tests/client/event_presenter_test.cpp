// SPDX-License-Identifier: GPL-3.0-or-later
// How every component event shows: its line run by run, its history entry,
// the per-bot state it changes, and what it does to the component.

#include "client/colours.h"
#include "client/event_presenter.h"
#include "client/label_button.h"
#include "client_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>

#include <functional>

using namespace dravel;
using namespace dravel::colours;
using namespace clientkit;

namespace {

// Each line a bot stores is preceded in its history by this entry, a single White run holding
// kStamp, so the cases below expect the pair {kStampEntry, line} even where no timestamp is shown.
const ChatLine kStampEntry{{White, kStamp}};

// Opens the window in SetUp, so every test here starts with `w` and both bots' connections in
// place and needs no settings file of its own.
struct Presentation : ClientTest {
  void SetUp() override { open(); }
  // Closes seen on the bot's sockets, to tell whether the client disconnected it.
  int closes(int bot) {
    // The fake networks are indexed from 0 while bots are numbered from 1; summing the closes of
    // all three sockets lets any close count as a disconnect.
    kit::FakeNet& net = nets[bot - 1];
    return net.bnls().closes + net.bnet().closes + net.realm().closes;
  }
  // A chat event as if the bot's server had sent it.
  void simulate(int bot, QByteArray type, QByteArray message, const QByteArray& name = {}, qint32 flags = 0) {
    // Goes through the component's own event parsing, so the type and message are read as the raw
    // text a server sends rather than as a ready-made signal.
    conn(bot).SimulateEvent(0, type, message, name, flags, 0);
  }
  // Unique name and account are both "me"; the statstring alone decides the product the bot takes.
  void logOn(int bot, const QByteArray& statstring) { emit conn(bot).LoggedOnAs("me", "me", statstring); }
  void join(int bot, const QByteArray& channel) { emit conn(bot).JoinedChannel(channel, 0, false); }
  void user(int bot, const QByteArray& name, qint32 flags = 0, const QByteArray& product = "STAR") {
    // The description is built as "a <product> user" and passed with 20, both of which come back
    // in the stored ChannelUser checked further down.
    emit conn(bot).UserInChannel(name, flags, "a " + product + " user", 20, product, false);
  }
};

// `line` is what the view and the history should get, and empty means nothing is shown or stored;
// `disconnects` says whether any of the bot's sockets should close.
struct LineCase {
  const char* name;
  std::function<void(Quorvane&)> raise;
  ChatLine line;
  bool disconnects;
};

TEST_F(Presentation, ConnectionAndLogonLines) {
  // Only the failures that end the session are marked true: a failed BNLS authorisation, a failed
  // password change and version-check codes 1 to 6.
  const LineCase cases[] = {
      {"BNLSConnecting",
       [](Quorvane& c) { emit c.BNLSConnecting(); },
       {{SteelBlue, "Establishing connection to Battle.Net Logon Server...\r\n"}},
       false},
      {"BNLSConnected",
       [](Quorvane& c) { emit c.BNLSConnected(); },
       {{SageGreen, "Successfully connected to Battle.Net Logon Server!\r\n"}},
       false},
      {"BNLSDisconnected",
       [](Quorvane& c) { emit c.BNLSDisconnected(); },
       {{Rose, "Disconnected from Battle.Net Logon Server.\r\n"}},
       false},
      {"BNLSError", [](Quorvane& c) { emit c.BNLSError(5, "x"); }, {{Rose, "BNLS Error #5:x\r\n"}}, false},
      {"BNLSError negative",
       [](Quorvane& c) { emit c.BNLSError(-3, "Lost it"); },
       {{Rose, "BNLS Error #-3:Lost it\r\n"}},
       false},
      {"BNLSAuthEvent passed",
       [](Quorvane& c) { emit c.BNLSAuthEvent(true); },
       {{SageGreen, "BNLS Authorization passed successfully!\r\n"}},
       false},
      {"BNLSAuthEvent failed",
       [](Quorvane& c) { emit c.BNLSAuthEvent(false); },
       {{Red, "BNLS Authorization failed!\r\n"}},
       true},
      {"BnetConnecting",
       [](Quorvane& c) {
         c.setServer("chat.local");
         emit c.BnetConnecting();
       },
       {{SteelBlue, "Establishing connection to "}, {White, "chat.local"}, {Cyan, "...\r\n"}},
       false},
      {"BnetConnected",
       [](Quorvane& c) { emit c.BnetConnected(); },
       {{SageGreen, "Successfully connected to Battle.Net!\r\n"}},
       false},
      {"PasswordChange passed",
       [](Quorvane& c) { emit c.PasswordChange(true); },
       {{BrightGreen, "Password changed successfully!\r\n"}},
       false},
      {"PasswordChange failed",
       [](Quorvane& c) { emit c.PasswordChange(false); },
       {{Red, "Password change failed.\r\n"}},
       true},
      {"LogonEvent 0",
       [](Quorvane& c) { emit c.LogonEvent(0); },
       {{Rose, "Attempt to log on failed, account doesn't exist!\r\n"}},
       false},
      {"LogonEvent 1",
       [](Quorvane& c) { emit c.LogonEvent(1); },
       {{Red, "Attempt to log on failed, bad password!\r\n"}},
       false},
      {"LogonEvent 2", [](Quorvane& c) { emit c.LogonEvent(2); }, {{SageGreen, "Logged on successfully!\r\n"}}, false},
      {"LogonEvent 3",
       [](Quorvane& c) { emit c.LogonEvent(3); },
       {{Magenta, "Attempting to create account...\r\n"}},
       false},
      {"LogonEvent 4",
       [](Quorvane& c) { emit c.LogonEvent(4); },
       {{SageGreen, "Account created successfully!\r\n"}},
       false},
      {"VersionCheck 0",
       [](Quorvane& c) { emit c.VersionCheck(0); },
       {{SageGreen, "Version check and CD-Key check passed.\r\n"}},
       false},
      {"VersionCheck 1",
       [](Quorvane& c) { emit c.VersionCheck(1); },
       {{Red, "Version check failed -- bad version.\r\n"}},
       true},
      {"VersionCheck 2",
       [](Quorvane& c) { emit c.VersionCheck(2); },
       {{Red, "CD-Key check failed -- invalid key.\r\n"}},
       true},
      {"VersionCheck 3",
       [](Quorvane& c) { emit c.VersionCheck(3); },
       {{Red, "Version check failed -- updated hashes needed.\r\n"}},
       true},
      {"VersionCheck 4",
       [](Quorvane& c) { emit c.VersionCheck(4); },
       {{Red, "CD-Key check failed -- key is for a different product.\r\n"}},
       true},
      {"VersionCheck 5",
       [](Quorvane& c) { emit c.VersionCheck(5); },
       {{Red, "CD-Key check failed -- key is banned from Battle.Net.\r\n"}},
       true},
      {"VersionCheck 6",
       [](Quorvane& c) { emit c.VersionCheck(6); },
       {{Red, "CD-Key check failed -- key is already in use.\r\n"}},
       true},
      // Codes outside their ranges, and BNLSDataError, show and do nothing.
      {"LogonEvent 5", [](Quorvane& c) { emit c.LogonEvent(5); }, {}, false},
      {"LogonEvent -1", [](Quorvane& c) { emit c.LogonEvent(-1); }, {}, false},
      {"LogonEvent 7", [](Quorvane& c) { emit c.LogonEvent(7); }, {}, false},
      {"VersionCheck 7", [](Quorvane& c) { emit c.VersionCheck(7); }, {}, false},
      {"VersionCheck -1", [](Quorvane& c) { emit c.VersionCheck(-1); }, {}, false},
      {"BNLSDataError", [](Quorvane& c) { emit c.BNLSDataError(3); }, {}, false},
  };
  // Set before the loop so the end of the test can show that the failures which close the sockets
  // leave the bot's channel alone.
  w->Bots[1].channel = "Lobby";
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the view first makes view() hold only this case's runs.
    w->RTBc->clear();
    const qsizetype before = w->Bots[1].history().size();
    // Counting closes before and after is how the test tells whether this one event closed a
    // socket.
    const int closed = closes(1);
    c.raise(conn(1));
    // No timestamp run appears in the view, because timestamps are off by default, yet the history
    // still gets kStampEntry below.
    EXPECT_EQ(view(), c.line) << "timestamps are off by default";
    const QList<ChatLine> added = w->Bots[1].history().mid(before);
    // A case that shows nothing must also store nothing; anything shown adds exactly two entries,
    // the stamp and the line.
    EXPECT_EQ(added, c.line.isEmpty() ? QList<ChatLine>{} : (QList<ChatLine>{kStampEntry, c.line}));
    EXPECT_EQ(closes(1) > closed, c.disconnects);
  }
  EXPECT_EQ(w->Bots[1].channel, "Lobby") << "a failure the client disconnects on keeps the bot's state";
  // No logon happens in this test, so `connected` was never set.
  EXPECT_FALSE(w->Bots[1].connected);
}

// Each case first builds a logged-on bot in Lobby with one user and an anti-idle text, so the
// reset has state to undo.
TEST_F(Presentation, ClosedOrFailedConnectionEmptiesTheBot) {
  const LineCase cases[] = {
      {"BnetDisconnected",
       [](Quorvane& c) {
         c.setServer("chat.local");
         emit c.BnetDisconnected();
       },
       {{Red, "Disconnected from "}, {White, "chat.local"}, {Red, ".\r\n"}},
       false},
      {"BnetError",
       [](Quorvane& c) { emit c.BnetError(10061, "Connection refused"); },
       {{Red, "Battle.Net Error #"}, {White, "10061"}, {Red, ":"}, {White, "Connection refused\r\n"}},
       true},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-empty anti-idle text makes the logon start the anti-idle timer (see the logon test),
    // so its stopping can be checked.
    w->Settings[1].AntiIdle = "idle";
    logOn(1, "RATS");
    join(1, "Lobby");
    user(1, "Bob");
    w->RTBc->clear();
    const int closed = closes(1);
    c.raise(conn(1));
    EXPECT_EQ(view(), c.line);
    // The event's line and its stamp are the last two history entries.
    EXPECT_EQ(w->Bots[1].history().mid(w->Bots[1].history().size() - 2), (QList<ChatLine>{kStampEntry, c.line}));
    // The channel becomes the literal word "Disconnected", and the same word replaces the name and
    // count in txtchan.
    EXPECT_EQ(w->Bots[1].channel, "Disconnected");
    EXPECT_EQ(w->Bots[1].UserCount(), 0);
    EXPECT_FALSE(w->Bots[1].connected);
    EXPECT_FALSE(w->antiIdleRunning(1));
    EXPECT_EQ(w->lstusers->count(), 0);
    EXPECT_EQ(w->txtchan->text(), "Disconnected");
    // BnetError closes the sockets while BnetDisconnected does not, though both empty the bot.
    EXPECT_EQ(closes(1) > closed, c.disconnects);
  }
}

TEST_F(Presentation, LoggedOnAsSetsTheBotAndStartsAntiIdleOnlyWithAText) {
  // The product is the statstring's first word, here "PX2D"; with no anti-idle text set the timer
  // stays off, and a logon shows and stores no line.
  logOn(1, "PX2D 1 2 3");
  EXPECT_EQ(w->Bots[1].MyName, "me");
  EXPECT_EQ(w->Bots[1].Product, "PX2D");
  EXPECT_TRUE(w->Bots[1].connected);
  EXPECT_FALSE(w->antiIdleRunning(1));
  EXPECT_TRUE(w->RTBc->toPlainText().isEmpty());
  EXPECT_TRUE(w->Bots[1].history().isEmpty());

  // "D2" has no space to split at, so it becomes the product as it stands.
  emit conn(1).LoggedOnAs("me", "me", "D2");
  EXPECT_EQ(w->Bots[1].Product, "D2") << "a short statstring is taken whole";
}

TEST_F(Presentation, JoinedChannelLabelsAndResetsTheList) {
  // The table gives the label's priority: 0x0A and 0x0C hold bit 0x08 and show Silent, ahead of
  // 0x02 (Moderated, from 0x03) and 0x04 (Product Specific); 0x03 shows Moderated ahead of 0x01
  // (Public); 0x00 and 0x10 hold none of these bits and show Private.
  const struct {
    qint32 flags;
    const char* label;
  } cases[] = {{0x01, "Joined Public Channel: "}, {0x00, "Joined Private Channel: "},
               {0x0A, "Joined Silent Channel: "}, {0x03, "Joined Moderated Channel: "},
               {0x0C, "Joined Silent Channel: "}, {0x04, "Joined Product Specific Channel: "},
               {0x10, "Joined Private Channel: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Adding "Old" before each join makes the emptied list and count visible.
    user(1, "Old");
    w->RTBc->clear();
    emit conn(1).JoinedChannel("Clan Home", c.flags, false);
    EXPECT_EQ(view(), (ChatLine{{SteelBlue, c.label}, {Peach, "Clan Home\r\n"}}));
    EXPECT_EQ(w->txtchan->text(), "Clan Home");
    EXPECT_EQ(w->lstusers->count(), 0);
    EXPECT_EQ(w->Bots[1].UserCount(), 0);
    EXPECT_EQ(w->Bots[1].channel, "Clan Home");
  }
}

// Rep (0x01) and Op (0x02) go to the top, Rep above Op because it came later; Plain takes icon 4
// from STAR; Squelched (0x20) and Late (WAR3, 0x10) go to the end with icons 13 and 15.
TEST_F(Presentation, UsersAreListedAtTheTopOrTheEndAndCounted) {
  join(1, "Lobby");
  user(1, "Plain", 0x00);
  user(1, "Op", 0x02);
  user(1, "Squelched", 0x20);
  user(1, "Rep", 0x01);
  emit conn(1).UserJoins("Late", 0x10, "a W3 user", 5, "WAR3", false);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"Rep", 14}, {"Op", 12}, {"Plain", 4}, {"Squelched", 13}, {"Late", 15}}));
  EXPECT_EQ(w->txtchan->text(), "Lobby (5)");
  // Looking up with a lowercase name finds "Op", so the store matches names without regard to
  // case.
  EXPECT_EQ(w->Bots[1].getuserd("op"), (ChannelUser{"Op", 12, 0x02, 20, "a STAR user", "STAR"}));
  EXPECT_EQ(w->Bots[1].getuserd("late").product, "") << "joins carry no product description in the store";
  EXPECT_EQ(view(), (ChatLine{{SteelBlue, "Joined Private Channel: "}, {Peach, "Lobby\r\n"}}))
      << "with notices off, arrivals show and store no line";
  // Two entries, the stamp and the join line: arrivals with notices off store nothing.
  EXPECT_EQ(w->Bots[1].history().size(), 2);

  emit conn(1).UserLeaves("Op", 0, false);
  // A leave for a name not in the channel changes neither the list nor the count.
  emit conn(1).UserLeaves("Nobody", 0, false);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"Rep", 14}, {"Plain", 4}, {"Squelched", 13}, {"Late", 15}}));
  EXPECT_EQ(w->txtchan->text(), "Lobby (4)");
  EXPECT_EQ(w->Bots[1].UserCount(), 4);
}

// The statstrings are parsed from raw text: "RATS 0 0 5 ..." reads as Starcraft with 5 wins, and
// "PXES 1520 0 12 ..." as Brood War with rating 1520 and 12 wins.
TEST_F(Presentation, EnterLeaveNoticesShowArrivalsAndDepartures) {
  w->Settings[1].EnterLeaveNotices = true;
  simulate(1, "channel", "Lobby");
  w->RTBc->clear();
  simulate(1, "user", "RATS 0 0 5 0 0 0 0 0 0", "Bob");
  simulate(1, "join", "PXES 1520 0 12 0 0 0 0 0 0", "Ann");
  simulate(1, "leave", "", "Bob");
  // A leave for an unlisted name still prints its notice.
  simulate(1, "leave", "", "Ghost");
  const ChatLine in{{GrassGreen, "Bob is in the channel using Starcraft (5 wins).\r\n"}};
  const ChatLine joins{{GrassGreen,
                        "Ann has joined the channel using Starcraft: Brood War (12 wins, with a rating of 1520 on the "
                        "ladder).\r\n"}};
  const ChatLine left{{GrassGreen, "Bob has left the channel.\r\n"}};
  const ChatLine ghost{{GrassGreen, "Ghost has left the channel.\r\n"}};
  EXPECT_EQ(view(), merged({in, joins, left, ghost}));
  // mid(2) skips the stamp and line of the channel join.
  EXPECT_EQ(w->Bots[1].history().mid(2),
            (QList<ChatLine>{kStampEntry, in, kStampEntry, joins, kStampEntry, left, kStampEntry, ghost}));
  // Bob has left and Ghost was never listed, so only Ann remains, with icon 1 from PXES and no
  // flags.
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"Ann", 1}}));
  EXPECT_EQ(w->txtchan->text(), "Lobby (1)");
}

TEST_F(Presentation, FlagsUpdateChangesTheIconOrMovesTheEntryToTheTop) {
  join(1, "Lobby");
  user(1, "A");
  user(1, "B");
  user(1, "C");
  // Bit 0x01 changes C's icon to 14 but leaves it in place, unlike the same flag on a new user,
  // which goes to the top.
  emit conn(1).FlagsUpdate("C", 0x01, "RATS 0 0", 0, false);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"A", 4}, {"B", 4}, {"C", 14}})) << "bit 0x01 alone does not move";
  // Bit 0x02 moves B to the top with icon 12.
  emit conn(1).FlagsUpdate("B", 0x02, "PX2D", 0, false);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"B", 12}, {"A", 4}, {"C", 14}}));
  // With no flag bits the icon comes from the statstring's product: "3RAW" gives A icon 15 where
  // it stands.
  emit conn(1).FlagsUpdate("A", 0x00, "3RAW 1", 0, false);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"B", 12}, {"A", 15}, {"C", 14}}));
  EXPECT_EQ(w->txtchan->text(), "Lobby (3)") << "the count is not touched";
  EXPECT_EQ(w->Bots[1].getuserd("a").icon, 15);
  EXPECT_EQ(w->Bots[1].getuserd("b").flags, 0x02);

  // FlagsUpdate for a name not in the store neither adds an entry nor counts one.
  emit conn(1).FlagsUpdate("Stranger", 0x02, "RATS", 0, false);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"B", 12}, {"A", 15}, {"C", 14}})) << "an unlisted name changes nothing";
  EXPECT_EQ(w->Bots[1].UserCount(), 3);
  // The view still ends with the join line, so flag changes print nothing.
  EXPECT_TRUE(w->RTBc->toPlainText().endsWith("Lobby\n")) << "no text";

  // Refilling from the store must reproduce the order the live events built, including B's move to
  // the top.
  w->Bots[1].FillUserList(*w->lstusers, w->ImgLst);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"B", 12}, {"A", 15}, {"C", 14}}))
      << "refilled (as when switching back to the bot) in the order shown live";
}

// Each line is also checked in the history as a stamp and line pair, like the connection lines.
TEST_F(Presentation, ChatLines) {
  const LineCase cases[] = {
      {"UserTalk",
       [](Quorvane& c) { emit c.UserTalk("Bob", 0, "hello", 0, false); },
       {{Teal, "Bob"}, {White, ": hello\r\n"}},
       false},
      {"UserEmote",
       [](Quorvane& c) { emit c.UserEmote("Bob", 0, "waves", false); },
       {{Peach, "*"}, {DeepBlue, "Bob waves"}, {Peach, "*\r\n"}},
       false},
      {"WhisperFromUser",
       [](Quorvane& c) { emit c.WhisperFromUser("Bob", 0, "psst", false); },
       {{Salmon, "From: Bob: "}, {White, "psst\r\n"}},
       false},
      {"WhisperToUser",
       [](Quorvane& c) { emit c.WhisperToUser("Bob", 0, "hi", 0, false); },
       {{Salmon, "To: Bob: "}, {White, "hi\r\n"}},
       false},
      {"ServerInfo", [](Quorvane& c) { emit c.ServerInfo("Welcome!", false); }, {{Ochre, "Welcome!\r\n"}}, false},
      {"ServerError",
       [](Quorvane& c) { emit c.ServerError("No such user.", false); },
       {{Red, "No such user.\r\n"}},
       false},
      {"SomethingUnknown", [](Quorvane& c) { emit c.SomethingUnknown("?!", false); }, {{White, "?!\r\n"}}, false},
      {"no handler",
       [](Quorvane& c) {
         // These signals have no handler here, so together they must show and store nothing.
         emit c.RealmConnected();
         emit c.ChannelList("x");
         emit c.AdBanner("a", "b");
         emit c.Debugger("In: FF");
       },
       {},
       false},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    w->RTBc->clear();
    const qsizetype before = w->Bots[1].history().size();
    c.raise(conn(1));
    EXPECT_EQ(view(), c.line);
    EXPECT_EQ(w->Bots[1].history().mid(before),
              c.line.isEmpty() ? QList<ChatLine>{} : (QList<ChatLine>{kStampEntry, c.line}));
  }
}

// One rule for Diablo II names (keeper::ShownName): a Diablo II user is
// "*account" in every place a name shows, whatever the bot's own product and
// however the server names the user; the bot itself likewise.
TEST_F(Presentation, DiabloNamesShowAsStarAccountEverywhere) {
  // Where the shown name is read: the last list entry, the last history line, tab completion, the
  // bot's own typed line, the window title or the bot menu.
  enum class Place { List, Line, Completion, OwnLine, Title, Menu };
  struct Case {
    const char* name;
    QByteArray bot;   // the bot's product, in wire order
    QByteArray self;  // the bot's unique name at logon; its account is "probe"
    Place place;
    std::function<void(Quorvane&)> raise;
    QString shown;
  };
  // A Diablo II user named "Char*Acct", character and account, as listed in the channel.
  const auto listedD2 = [](Quorvane& c) { emit c.UserInChannel("Char*Acct", 0, "d", 0, "D2XP", false); };
  // A Diablo II user named by the account alone.
  const auto bareD2 = [](Quorvane& c) { emit c.UserInChannel("Acct", 0, "d", 0, "D2DV", false); };
  // For the cases about the bot's own name, where no other user is needed.
  const auto none = [](Quorvane&) {};
  const Case cases[] = {
      {"character to a Diablo II bot, listed", "PX2D", "Me*probe", Place::List, listedD2, "*Acct"},
      {"character to a Diablo II bot, talking", "PX2D", "Me*probe", Place::Line,
       [&](Quorvane& c) {
         listedD2(c);
         emit c.UserTalk("Char*Acct", 0, "x", 0, false);
       },
       "*Acct: x\r\n"},
      {"character to a Diablo II bot, completed", "PX2D", "Me*probe", Place::Completion, listedD2, "*Acct"},
      {"character to a Starcraft bot, joining", "RATS", "probe", Place::List,
       [](Quorvane& c) { emit c.UserJoins("Char*Acct", 0, "d", 0, "D2XP", false); }, "*Acct"},
      {"character to a Starcraft bot, talking", "RATS", "probe", Place::Line,
       [](Quorvane& c) { emit c.UserTalk("Char*Acct", 0, "x", 0, false); }, "*Acct: x\r\n"},
      {"bare account to a Starcraft bot, listed", "RATS", "probe", Place::List, bareD2, "*Acct"},
      {"bare account to a Starcraft bot, talking", "RATS", "probe", Place::Line,
       [&](Quorvane& c) {
         bareD2(c);
         emit c.UserEmote("Acct", 0, "waves", false);
       },
       "**Acct waves*\r\n"},
      {"bare account to a Starcraft bot, whispering", "RATS", "probe", Place::Line,
       [&](Quorvane& c) {
         bareD2(c);
         emit c.WhisperFromUser("Acct", 0, "psst", false);
       },
       "From: *Acct: psst\r\n"},
      {"bare account to a Starcraft bot, completed", "RATS", "probe", Place::Completion, bareD2, "*Acct"},
      {"Starcraft user to a Starcraft bot, talking", "RATS", "probe", Place::Line,
       [](Quorvane& c) { emit c.UserTalk("Acct", 0, "x", 0, false); }, "Acct: x\r\n"},
      {"Diablo II bot named by its character, own line", "VD2D", "Probeclassic", Place::OwnLine, none,
       "*probe: hello\r\n"},
      {"Diablo II bot named by its character, title", "VD2D", "Probeclassic", Place::Title, none,
       "*probe in Lobby - Dravel"},
      {"Diablo II bot named by its character, menu", "VD2D", "Probeclassic", Place::Menu, none, "1  *probe, in Lobby"},
      {"Diablo II bot named whole, own line", "VD2D", "Probeclassic*probe", Place::OwnLine, none, "*probe: hello\r\n"},
      {"Diablo II bot named whole, listed", "VD2D", "Probeclassic*probe", Place::List,
       [](Quorvane& c) { emit c.UserInChannel("Probeclassic*probe", 0, "d", 0, "D2DV", false); }, "*probe"},
      {"Starcraft bot, title", "RATS", "probe", Place::Title, none, "probe in Lobby - Dravel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case logs on afresh with its own unique name and product, the account always "probe",
    // then joins Lobby, so earlier cases leave nothing behind.
    emit conn(1).LoggedOnAs(c.self, "probe", c.bot + " 0 0");
    join(1, "Lobby");
    c.raise(conn(1));
    QString text;
    // Joins the runs of the last history entry into one string, so colours do not matter here.
    const auto lastLine = [&] {
      QString line;
      for (const ChatRun& run : w->Bots[1].history().last()) line += run.text;
      return line;
    };
    switch (c.place) {
      // The last list entry is the newest user, since none of these users has a flag that sends it
      // to the top.
      case Place::List: text = w->lstusers->count() ? w->lstusers->item(w->lstusers->count() - 1)->text() : ""; break;
      case Place::Line: text = lastLine(); break;
      case Place::Completion:
        // Tab completes the partial word "ac"; mid(10) drops "say hi to " (10 characters), leaving
        // what the completion put in, e.g. "*Acct".
        w->txtsend->setText("say hi to ac");
        QTest::keyClick(w->txtsend, Qt::Key_Tab);
        text = w->txtsend->text().mid(10);
        break;
      case Place::OwnLine:
        // Return sends the text, so the bot's own line, with its own name, lands in the history.
        w->txtsend->setText("hello");
        QTest::keyClick(w->txtsend, Qt::Key_Return);
        text = lastLine();
        break;
      case Place::Title: text = w->windowTitle(); break;
      case Place::Menu:
        // Rebuilding the menu puts the bot's shown name into its entry, e.g. "1  *probe, in
        // Lobby".
        w->refreshBotMenu();
        text = w->mnucb1[1]->text();
        break;
    }
    EXPECT_EQ(text, c.shown);
  }
  // Leaves and flag changes find the name as shown, however the server names the user.
  logOn(1, "PX2D");
  join(1, "Lobby");
  emit conn(1).UserJoins("Char*Acct", 0, "d", 0, "D2XP", false);
  // A different character of the same account ("Other*Acct") finds the listed "*Acct" and gives it
  // icon 12.
  emit conn(1).FlagsUpdate("Other*Acct", 0x02, "PX2D", 0, false);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"*Acct", 12}}));
  // The leave names the character, yet the account entry is removed and the count drops to 0.
  emit conn(1).UserLeaves("Char*Acct", 0, false);
  EXPECT_EQ(w->lstusers->count(), 0);
  EXPECT_EQ(w->Bots[1].UserCount(), 0);
  logOn(1, "RATS");
  join(1, "Lobby");
  emit conn(1).UserInChannel("Acct", 0, "d", 0, "D2DV", false);
  // A bare account with a Diablo II product in the flag change still finds "*Acct".
  emit conn(1).FlagsUpdate("Acct", 0x02, "VD2D", 0, false);
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"*Acct", 12}}));
  emit conn(1).UserLeaves("Acct", 0, false);
  EXPECT_EQ(w->lstusers->count(), 0);
  EXPECT_EQ(w->Bots[1].UserCount(), 0);
}

TEST_F(Presentation, AnUnviewedBotChangesNothingVisibleUntilViewed) {
  // Opening the bot menu and picking bot 1 makes bot 1 the shown bot, so bot 2's events below go
  // unseen.
  QTest::mouseClick(w->lblnb, Qt::LeftButton);
  w->mnucb1[1]->trigger();
  // Only bot 2 shows timestamps, so its replay carries them.
  w->Settings[2].DisplayTimestamp = true;
  w->RTBc->clear();
  const QString channelShown = w->txtchan->text();
  int minute = 0;
  // The clock reads `minute` by reference, so each event is stamped with the minute set just
  // before it.
  w->setClock([&minute] { return QTime(9, minute, 0); });

  minute = 1;
  // Bot 2 joins Away with flag 0x01, labelled Public in the replay.
  simulate(2, "channel", "Away", {}, 0x01);
  minute = 2;
  simulate(2, "user", "RATS 0 0 5 0 0 0 0 0 0", "Zed");
  simulate(2, "user", "3RAW 1O3W 7", "Mod", 0x02);
  simulate(2, "talk", "anyone?", "Zed");
  // Flag 0x20 turns Zed's icon to 13 in the list that is shown later.
  simulate(2, "flags", "RATS", "Zed", 0x20);
  // Nothing of bot 2 reaches the view, the list or the channel box while bot 1 is shown.
  EXPECT_TRUE(w->RTBc->toPlainText().isEmpty());
  EXPECT_EQ(w->lstusers->count(), 0);
  EXPECT_EQ(w->txtchan->text(), channelShown);

  minute = 3;
  // Switching replays bot 2's history with the times recorded at 09:01 and 09:02, then adds the
  // switch notice stamped 09:03; the user and flag events add no lines, with notices off.
  w->mnucb1[2]->trigger();
  EXPECT_EQ(view(), merged({{{White, "[09:01:00] "}},
                            {{SteelBlue, "Joined Public Channel: "}, {Peach, "Away\r\n"}},
                            {{White, "[09:02:00] "}},
                            {{Teal, "Zed"}, {White, ": anyone?\r\n"}},
                            {{White, "[09:03:00] "}},
                            {{Green, "Now viewing bot 2\r\n"}}}))
      << "replayed with the recorded times";
  // Mod (0x02) is at the top with icon 12; Zed follows with icon 13.
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"Mod", 12}, {"Zed", 13}}));
  EXPECT_EQ(w->txtchan->text(), "Away (2)");
}

TEST_F(Presentation, TimestampsFollowTheSettingLiveAndInTheReplay) {
  QTest::mouseClick(w->lblnb, Qt::LeftButton);
  w->mnucb1[1]->trigger();
  w->RTBc->clear();
  // "off" is shown without a stamp and "on" with one, following the setting at the moment each
  // line comes.
  emit conn(1).ServerInfo("off", false);
  w->Settings[1].DisplayTimestamp = true;
  emit conn(1).ServerInfo("on", false);
  EXPECT_EQ(view(), merged({{{Ochre, "off\r\n"}}, kStampEntry, {{Ochre, "on\r\n"}}}));

  // The history keeps every line's time; switching back shows them as the setting says then.
  for (bool stamps : {false, true}) {
    // Leaving for bot 2 and coming back replays bot 1's history under the setting in force then,
    // whatever it was when each line arrived.
    w->mnucb1[2]->trigger();
    w->Settings[1].DisplayTimestamp = stamps;
    w->mnucb1[1]->trigger();
    const ChatLine viewing{{Green, "Now viewing bot 1\r\n"}};
    EXPECT_EQ(view(),
              stamps
                  ? merged({kStampEntry, {{Ochre, "off\r\n"}}, kStampEntry, {{Ochre, "on\r\n"}}, kStampEntry, viewing})
                  : merged({{{Ochre, "off\r\n"}}, {{Ochre, "on\r\n"}}, viewing}))
        << stamps;
  }
}

// Text that is not valid UTF-8 is read as Windows-1252 as a whole, so the cut sequence
// "ab\xE2\x82" gives "abâ‚", and markup shows as plain characters.
TEST_F(Presentation, TextIsDecodedAsUtf8ElseWindows1252AndShownPlain) {
  const struct {
    const char* name;
    QByteArray bytes;
    QString shown;
  } cases[] = {
      {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("café €")},
      {"Windows-1252", "caf\xE9 \x80 \x96", QString::fromUtf8("café € –")},
      {"cut UTF-8 sequence", "ab\xE2\x82", QString::fromUtf8("abâ‚")},
      {"markup", "<a href=\"x\">&lt;</a>", "<a href=\"x\">&lt;</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w->RTBc->clear();
    // The same bytes serve as both name and message, so both decode the same way.
    emit conn(1).UserTalk(c.bytes, 0, c.bytes, 0, false);
    EXPECT_EQ(view(), (ChatLine{{Teal, c.shown}, {White, ": " + c.shown + "\r\n"}}));
  }
  // Channel and user names are decoded and shown plain as well.
  join(1, "\xC3\x84rger");
  user(1, "<b>x</b>");
  EXPECT_EQ(w->txtchan->text(), QString::fromUtf8("Ärger (1)"));
  EXPECT_EQ(w->lstusers->item(0)->text(), "<b>x</b>");
}

}  // namespace
