// SPDX-License-Identifier: GPL-3.0-or-later
// The Friends and Clan tabs beside the channel's users, against the simulated
// servers through the real component and the real window: the lists fill and
// follow the server, invitations are answered from a dialog, and the
// officers' entries of a member's menu appear only where the rank allows.

#include "client/clan_model.h"
#include "client/friends_model.h"
#include "client/social_tabs.h"
#include "client_fixture.h"
#include "kit/wait.h"

#include <simulation/sim_server.h>

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

using namespace dravel;
using namespace clientkit;

namespace {

using Presence = simulation::FriendsAndClans::Presence;
const Presence kOffline{false, 0, {}, {}};
// The rows expected below show kInChat as "in chat (Clan Rwn)" and kInGame as "in a public game
// (Friday ladder)".
const Presence kInChat{true, 2, "Clan Rwn", "PX3W"};
const Presence kInGame{true, 3, "Friday ladder", "PX3W"};

// True when any run of the bot's stored history contains the text, whether or not that bot is the
// one shown.
bool historyHas(const BotData& bot, const QString& text) {
  for (const ChatLine& entry : bot.history())
    for (const ChatRun& run : entry)
      if (run.text.contains(text)) return true;
  return false;
}

// Column-0 display text of each row in order. A null model yields an empty list, because the loop
// condition checks the model first.
QStringList rows(const QAbstractItemModel* model) {
  QStringList shown;
  for (int row = 0; model && row < model->rowCount(); ++row) shown << model->index(row, 0).data().toString();
  return shown;
}

QStringList tabTexts(const QTabBar& tabs) {
  QStringList texts;
  for (int i = 0; i < tabs.count(); ++i) texts << tabs.tabText(i);
  return texts;
}

// Object names of the menu's actions in order, skipping separators, so expectations can list
// entries by name.
QStringList actionNames(const QMenu& menu) {
  QStringList names;
  for (const QAction* a : menu.actions())
    if (!a->isSeparator()) names << a->objectName();
  return names;
}

// Returns the visible top-level widget of type Box with the given object name, or nullptr. Waits
// poll on this until a dialog has opened.
template <typename Box>
Box* openDialog(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<Box*>(top); box && box->objectName() == QLatin1String(name) && box->isVisible())
      return box;
  return nullptr;
}

// Bots of the window on the simulated servers, each in a channel of its own
// (so that no bot's lines come from another's doings).
struct SocialOnline : ClientTest {
  simulation::SimServer server;

  // The destructor body runs before the member server is destroyed, so the bots close while the
  // server they use still exists.
  ~SocialOnline() override { w.reset(); }  // the bots go before their server

  SocialTabs& tabs() { return w->socialTabs(); }

  // Logs on the named bots (bot n is names[n-1]) with `extra` Config.ini lines each.
  void logOn(const QList<QByteArray>& names, const QByteArray& extra = {}) {
    // Each bot gets "Room n" as its Home Channel, and extra is appended to every section, so one
    // setting applies to all bots.
    QByteArray ini;
    for (int n = 1; n <= names.size(); ++n)
      ini += "[" + QByteArray::number(n) + "]\nUsername=" + names[n - 1] +
             "\nPassword=demo\nServer=127.0.0.1:" + QByteArray::number(server.bnetPort()) +
             "\nBNLS Server=127.0.0.1:" + QByteArray::number(server.bnlsPort()) +
             "\nCD-Key=1234567890123\nProduct=RATS\nHome Channel=Room " + QByteArray::number(n) + "\n" + extra;
    writeIni(ini);
    open(true);
    for (int n = 1; n <= names.size(); ++n) {
      // The server is asked for the friends' states every second, not every minute.
      conn(n).setFriendUpdateInterval(1);
      w->connectBot(qint16(n));
    }
    // Waits until every bot n is in its own Room n.
    ASSERT_TRUE(waitUntil(
        [&] {
          for (int n = 1; n <= names.size(); ++n)
            if (w->Bots[n].channel != QStringLiteral("Room %1").arg(n)) return false;
          return true;
        },
        20000));
  }
  bool waitForRows(const QAbstractItemModel* model, const QStringList& expected) {
    // Waits up to 10 s for exactly these rows in this order.
    return waitUntil([&] { return rows(model) == expected; }, 10000);
  }
};

TEST_F(SocialOnline, FriendsListFillsInTheServersOrderAndFollowsAFriend) {
  simulation::FriendsAndClans& social = server.friendsAndClans();
  // Wren is added before Brisa; the rows must keep that server order even while Wren is offline
  // and Brisa online.
  social.addFriend("Rowan", "Wren");
  social.addFriend("Rowan", "Brisa");
  server.setPresence("Brisa", kInChat);
  logOn({"Rowan"});

  FriendsModel* friends = tabs().friendsOf(1);
  ASSERT_TRUE(waitForRows(friends, {"Wren - offline", "Brisa - in chat (Clan Rwn)"}))
      << rows(friends).join('|').toStdString();
  // With no clan there are only two tabs.
  EXPECT_EQ(tabTexts(*tabs().tabusers), (QStringList{"Channel", "Friends"})) << "no clan, no Clan tab";
  // Showing the Friends page replaces the channel's user list with the friends list.
  tabs().showPage(SocialTabs::FriendsPage);
  EXPECT_TRUE(tabs().lstfriends->isVisible());
  EXPECT_FALSE(w->lstusers->isVisible());
  EXPECT_EQ(tabs().lstfriends->model(), friends);

  // Wren logs on, then goes to a game: the row follows, with the product's image once online.
  server.setPresence("Wren", kInChat);
  ASSERT_TRUE(waitForRows(friends, {"Wren - in chat (Clan Rwn)", "Brisa - in chat (Clan Rwn)"}));
  const QModelIndex wren = friends->index(0, 0);
  // Compares icon cache keys, so the row must use the window's own image-list icon for W3XP,
  // although the presence names PX3W.
  EXPECT_EQ(qvariant_cast<QIcon>(wren.data(Qt::DecorationRole)).cacheKey(),
            w->ImgLst.icon(ProductIcon("W3XP", 0)).cacheKey());
  server.setPresence("Wren", kInGame);
  ASSERT_TRUE(waitForRows(friends, {"Wren - in a public game (Friday ladder)", "Brisa - in chat (Clan Rwn)"}));

  // The server's "/f" commands move the list along with it.
  conn(1).PromoteFriend("Brisa");
  ASSERT_TRUE(waitForRows(friends, {"Brisa - in chat (Clan Rwn)", "Wren - in a public game (Friday ladder)"}));
  conn(1).RemoveFriend("Wren");
  ASSERT_TRUE(waitForRows(friends, {"Brisa - in chat (Clan Rwn)"}));
}

// A friend coming online marks the bot, when not shown, only with the setting on.
struct FriendOnlineMark : SocialOnline, ::testing::WithParamInterface<bool> {};

TEST_P(FriendOnlineMark, MarksTheBotUnreadOnlyWhenAsked) {
  const bool on = GetParam();
  server.friendsAndClans().addFriend("Sable", "Wren");
  // The setting line is written only in the On case; Off relies on the default.
  logOn({"Rowan", "Sable"}, on ? "Mark Unread on Friend Online=True\n" : "");
  FriendsModel* friends = tabs().friendsOf(2);
  ASSERT_TRUE(waitForRows(friends, {"Wren - offline"}));
  w->mnucb1_Click(2);
  w->mnucb1_Click(1);  // bot 2 read, then not shown
  // Baseline: no mark on bot 2 before Wren comes online.
  ASSERT_EQ(w->unreadMark(2), Mainfrm::Unread::None);

  server.setPresence("Wren", kInChat);
  ASSERT_TRUE(waitForRows(friends, {"Wren - in chat (Clan Rwn)"}));
  // Wren going from offline to online marks the hidden bot only when the setting is on.
  EXPECT_EQ(w->unreadMark(2), on ? Mainfrm::Unread::Chat : Mainfrm::Unread::None);
  // Moving on while online is no coming online.
  w->mnucb1_Click(2);
  w->mnucb1_Click(1);
  // Wren changing place while already online must leave bot 2 unmarked in both cases.
  server.setPresence("Wren", kInGame);
  ASSERT_TRUE(waitForRows(friends, {"Wren - in a public game (Friday ladder)"}));
  EXPECT_EQ(w->unreadMark(2), Mainfrm::Unread::None);
}

// Names the instances On and Off.
INSTANTIATE_TEST_SUITE_P(Setting, FriendOnlineMark, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(SocialOnline, ClanTabShowsTheRosterByRankAndTheMessageOfTheDay) {
  simulation::FriendsAndClans& social = server.friendsAndClans();
  // Rowan founds the clan; members then join with ranks 1, 2, 0 and 2.
  social.addClan("Rwn", "Rowan's Watch", "Rowan", "Welcome to the Watch.");
  social.addMember("Rwn", "Wren", 1);
  social.addMember("Rwn", "Thorne", 2);
  social.addMember("Rwn", "Oriel", 0);
  social.addMember("Rwn", "Aldo", 2);
  logOn({"Rowan"});

  ClanModel* clan = tabs().clanOf(1);
  // Rows are ordered by rank from Chieftain down to Initiate, and by name within a rank: Aldo
  // comes before Thorne although Thorne was added first.
  ASSERT_TRUE(waitForRows(clan, {"Rowan - Chieftain, online (Room 1)", "Aldo - Grunt, offline",
                                 "Thorne - Grunt, offline", "Wren - Peon, offline", "Oriel - Initiate, offline"}))
      << rows(clan).join('|').toStdString();
  EXPECT_EQ(tabTexts(*tabs().tabusers), (QStringList{"Channel", "Friends", "Clan"}));
  // The message of the day reaches the label and is also written to bot 1's chat.
  ASSERT_TRUE(waitUntil([&] { return tabs().lblmotd->text() == QStringLiteral("Welcome to the Watch."); }));
  EXPECT_TRUE(historyHas(w->Bots[1], QStringLiteral("Clan message of the day: ")));
  EXPECT_TRUE(historyHas(w->Bots[1], QStringLiteral("Welcome to the Watch.")));
  tabs().showPage(SocialTabs::ClanPage);
  EXPECT_TRUE(tabs().lstclan->isVisible());
  EXPECT_TRUE(tabs().lblmotd->isVisible());
  EXPECT_TRUE(tabs().cmdmotd->isVisible()) << "the chieftain edits the message";

  // A member's status and place follow the server; a new rank moves the row.
  server.setPresence("Thorne", kInGame);
  ASSERT_TRUE(waitForRows(
      clan, {"Rowan - Chieftain, online (Room 1)", "Aldo - Grunt, offline", "Thorne - Grunt, online (Friday ladder)",
             "Wren - Peon, offline", "Oriel - Initiate, offline"}));
  // Raising Wren to rank 2 makes Wren a Grunt, placed after Thorne by name.
  conn(1).SetClanRank("Wren", 2);
  ASSERT_TRUE(waitForRows(
      clan, {"Rowan - Chieftain, online (Room 1)", "Aldo - Grunt, offline", "Thorne - Grunt, online (Friday ladder)",
             "Wren - Grunt, offline", "Oriel - Initiate, offline"}));
  EXPECT_TRUE(historyHas(w->Bots[1], QStringLiteral("Clan rank of Wren: Done.")));

  // The chieftain's new message goes to the server, which keeps it.
  tabs().cmdmotd->click();
  // The edit dialog opens already holding the current message.
  auto* edit = openDialog<QInputDialog>("dlgmotd");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->textValue(), QStringLiteral("Welcome to the Watch."));
  edit->setTextValue(QStringLiteral("Ladder night moved to Saturday."));
  edit->accept();
  ASSERT_TRUE(waitUntil([&] { return tabs().lblmotd->text() == QStringLiteral("Ladder night moved to Saturday."); }));

  // Disconnect forgets the clan: no tab until the next logon names it.
  w->lbld_Click();
  EXPECT_EQ(tabTexts(*tabs().tabusers), (QStringList{"Channel", "Friends"}));
  EXPECT_TRUE(w->lstusers->isVisible()) << "back on the channel's users";
  EXPECT_EQ(clan->rowCount(), 0);
}

TEST_F(SocialOnline, RemovingAMemberAsksFirstAndTheServersAnswerIsALine) {
  simulation::FriendsAndClans& social = server.friendsAndClans();
  social.addClan("Rwn", "Rowan's Watch", "Rowan");
  social.addMember("Rwn", "Wren", 1);
  logOn({"Rowan"});
  ClanModel* clan = tabs().clanOf(1);
  ASSERT_TRUE(waitForRows(clan, {"Rowan - Chieftain, online (Room 1)", "Wren - Peon, offline"}));

  // Answers No first, then Yes. The final rows show one removal, done after the Yes.
  for (const bool confirm : {false, true}) {
    QMenu* menu = tabs().clanMenuFor(QStringLiteral("Wren"));
    // The action is triggered directly and the menu closed; the confirmation is then found by its
    // object name.
    menu->findChild<QAction*>(QStringLiteral("mnuclanremove"))->trigger();
    menu->close();
    auto* ask = openDialog<QMessageBox>("confirmClanRemove");
    ASSERT_NE(ask, nullptr);
    ask->button(confirm ? QMessageBox::Yes : QMessageBox::No)->click();
  }
  ASSERT_TRUE(waitForRows(clan, {"Rowan - Chieftain, online (Room 1)"}));
  EXPECT_TRUE(historyHas(w->Bots[1], QStringLiteral("Removing Wren from the clan: Done.")));
  // The server no longer holds a rank for Wren.
  EXPECT_FALSE(server.friendsAndClans().rankOf("Wren").has_value());
}

// Bot 1 (Rowan, the chieftain) invites bot 2 (Sable, in no clan); Sable's
// dialog answers.
struct ClanInvitation : SocialOnline, ::testing::WithParamInterface<bool> {};

TEST_P(ClanInvitation, TheDialogsAnswerGoesToTheServer) {
  const bool accept = GetParam();
  server.friendsAndClans().addClan("Rwn", "Rowan's Watch", "Rowan", "Welcome.");
  logOn({"Rowan", "Sable"});
  ASSERT_TRUE(waitForRows(tabs().clanOf(1), {"Rowan - Chieftain, online (Room 1)"}));
  // A non-zero return is taken as the invitation having been sent.
  ASSERT_NE(conn(1).InviteToClan("Sable"), 0);

  QMessageBox* ask = nullptr;
  // The lambda stores the dialog it finds in ask, so the lines after the wait can use it.
  ASSERT_TRUE(waitUntil([&] { return (ask = openDialog<QMessageBox>("msgclaninvite")) != nullptr; }, 10000));
  EXPECT_TRUE(ask->text().contains(QStringLiteral("Rowan invites bot 2 to join the clan Rowan's Watch (Rwn)")))
      << ask->text().toStdString();
  // The dialog must not block the whole application, so the bots keep running while it is open.
  EXPECT_FALSE(ask->isModal() && ask->windowModality() == Qt::ApplicationModal) << "the bots go on meanwhile";
  ask->findChild<QPushButton*>(accept ? QStringLiteral("cmdaccept") : QStringLiteral("cmddecline"))->click();

  if (accept) {
    ASSERT_TRUE(
        waitForRows(tabs().clanOf(2), {"Rowan - Chieftain, online (Room 1)", "Sable - Initiate, online (Room 2)"}));
    // Rank 0 is what the rows show as Initiate.
    EXPECT_EQ(tabs().ownRank(2), 0);
    EXPECT_EQ(tabs().motd(2), QStringLiteral("Welcome."));
    ASSERT_TRUE(
        waitForRows(tabs().clanOf(1), {"Rowan - Chieftain, online (Room 1)", "Sable - Initiate, online (Room 2)"}));
    EXPECT_TRUE(historyHas(w->Bots[1], QStringLiteral("Clan invitation to Sable: Done.")));
  } else {
    ASSERT_TRUE(waitUntil([&] { return historyHas(w->Bots[1], QStringLiteral("The invitation was declined.")); }));
    // -1 stands for the bot being in no clan.
    EXPECT_EQ(tabs().ownRank(2), -1);
    EXPECT_EQ(server.friendsAndClans().clanOf("Sable"), QByteArray());
  }
  EXPECT_TRUE(historyHas(w->Bots[2], accept ? QStringLiteral("Accepted the invitation to the clan Rwn.")
                                            : QStringLiteral("Declined the invitation to the clan Rwn.")));
}

// Names the instances Accept and Decline.
INSTANTIATE_TEST_SUITE_P(Answer, ClanInvitation, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Accept" : "Decline"; });

// The bot's rank and a member's: whether the member's menu offers Promote,
// Demote and Remove, and which of them can be used.
struct MenuCase {
  const char* name;
  quint8 ownRank;
  const char* member;  // "Rowan" is the bot itself
  quint8 memberRank;
  // Whether Promote, Demote and Remove are listed at all; when they are, Remove is always expected
  // to be enabled.
  bool officerEntries;
  bool promote;
  bool demote;
};

struct OfficerMenu : SocialOnline, ::testing::WithParamInterface<MenuCase> {};

TEST_P(OfficerMenu, OfficerEntriesOnlyForALowerRank) {
  const MenuCase& c = GetParam();
  simulation::FriendsAndClans& social = server.friendsAndClans();
  // With ownRank 4 Rowan founds the clan; otherwise Aldo does and Rowan joins at ownRank.
  const QByteArray chieftain = c.ownRank == 4 ? "Rowan" : "Aldo";
  social.addClan("Rwn", "Rowan's Watch", chieftain);
  if (c.ownRank != 4) social.addMember("Rwn", "Rowan", c.ownRank);
  // The member is added unless it is the founder or the bot itself, both of which are already in
  // the clan.
  if (c.member != chieftain && QByteArray(c.member) != "Rowan") social.addMember("Rwn", c.member, c.memberRank);
  logOn({"Rowan"});
  // Waits for the member's row, so the menu is built from a loaded roster.
  ASSERT_TRUE(waitUntil([&] { return tabs().clanOf(1)->rowOf(QLatin1String(c.member)) >= 0; }, 10000));
  EXPECT_EQ(tabs().ownRank(1), c.ownRank);

  QMenu* menu = tabs().clanMenuFor(QLatin1String(c.member));
  // Whisper and Profile are always listed first, whatever the ranks.
  QStringList expected{"mnuwhisper", "mnuprofile"};
  if (c.officerEntries)
    expected << "mnuclanpromote"
             << "mnuclandemote"
             << "mnuclanremove";
  EXPECT_EQ(actionNames(*menu), expected);
  if (c.officerEntries) {
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("mnuclanpromote"))->isEnabled(), c.promote);
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("mnuclandemote"))->isEnabled(), c.demote);
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("mnuclanremove"))->isEnabled());
  }
  menu->close();

  // Whisper fills the input line as the channel list's menu does.
  menu = tabs().clanMenuFor(QLatin1String(c.member));
  menu->findChild<QAction*>(QStringLiteral("mnuwhisper"))->trigger();
  menu->close();
  // The input line is left ready for the whisper text, ending with a space.
  EXPECT_EQ(w->txtsend->text(), QStringLiteral("/w %1 ").arg(QLatin1String(c.member)));
}

// Per this table, entries appear only for own rank 3 or 4 and a lower member rank. Promote is
// enabled when the member is at least two ranks below, and Demote when the member's rank is at
// least 2.
INSTANTIATE_TEST_SUITE_P(Ranks, OfficerMenu,
                         ::testing::Values(MenuCase{"ChieftainOnGrunt", 4, "Thorne", 2, true, true, true},
                                           MenuCase{"ChieftainOnShaman", 4, "Thorne", 3, true, false, true},
                                           MenuCase{"ChieftainOnItself", 4, "Rowan", 4, false, false, false},
                                           MenuCase{"ShamanOnPeon", 3, "Thorne", 1, true, true, false},
                                           MenuCase{"ShamanOnGrunt", 3, "Thorne", 2, true, false, true},
                                           MenuCase{"ShamanOnShaman", 3, "Thorne", 3, false, false, false},
                                           MenuCase{"ShamanOnChieftain", 3, "Aldo", 4, false, false, false},
                                           MenuCase{"GruntOnPeon", 2, "Thorne", 1, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
