// SPDX-License-Identifier: GPL-3.0-or-later
// The real window on real sockets: Connect takes a bot through the whole logon
// against scripted servers on 127.0.0.1 and into a channel with users.

#include "client/colours.h"
#include "client/label_button.h"
#include "client_fixture.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

using namespace dravel;
using namespace clientkit;
using namespace kit;
using namespace kit::logon;

namespace {

using ClientLoopback = ClientTest;

// Runs the main window against two scripted peers on loopback, one acting as the BNLS server and
// one as the chat server, and clicks Connect. The script is the full logon for one account plus a
// friends-list request. After the logon the chat peer sends a channel join, three users and one
// chat line. The test waits until that line shows or a peer reports a failure. It then checks the
// chat text, the user list, the channel box and the bot's state.
TEST_F(ClientLoopback, ConnectReachesAChannelWithUsers) {
  ScriptedPeer bnls, bnet;
  Account a;
  a.botId = "r1mhokwwu";  // the window's fixed BNLS login
  a.botPassword = "wq3nxe8v";
  a.bnlsServer = bnls.address();
  a.server = bnet.address();
  // Logged on, the window asks for the friends list before joining the home channel.
  QList<Step> logon = fullLogon(a);
  // Inserting at size() - 1 places this step just before the script's last one, so the peer
  // expects the friends-list frame at exactly that point.
  logon.insert(logon.size() - 1, writes(Sock::Bnet, bnetFrame(0x65, {}), "friends list"));
  scriptPeers(logon, bnls, bnet);
  bnet.send(chatEventFrame(7, 0x01, 0, "alpha", "Home") + chatEventFrame(1, 0, 31, "alpha", "RATS 0 0 5 0 0 0 0 0 0") +
            chatEventFrame(1, 0x02, 140, "Grunt", "3RAW 1O3W 7") + chatEventFrame(1, 0x10, 0, "Relay", "TAHC"));
  bnet.send(chatEventFrame(5, 0x02, 140, "Grunt", "hello all"));

  writeIni("[1]\nUsername=" + a.username + "\nPassword=" + a.password + "\nServer=" + a.server + "\nCD-Key=" + a.cdkey +
           "\nProduct=" + a.product + "\nHome Channel=" + a.homeChannel + "\nBNLS Server=" + a.bnlsServer +
           "\nLocal Hashing=False\n");
  open(true);
  QTest::mouseClick(w->lblc, Qt::LeftButton);

  // The wait also ends on a peer failure, so the asserts below print that peer's own message
  // instead of only a timed-out chat text.
  const bool done =
      waitUntil([&] { return w->RTBc->toPlainText().contains("hello all") || bnls.failed() || bnet.failed(); });
  ASSERT_FALSE(bnls.failed()) << bnls.failure().toStdString();
  ASSERT_FALSE(bnet.failed()) << bnet.failure().toStdString();
  ASSERT_TRUE(done) << w->RTBc->toPlainText().toStdString();

  // The final empty item comes from the newline that ends the chat text.
  EXPECT_EQ(
      w->RTBc->toPlainText().split('\n'),
      (QStringList{"Establishing connection to Battle.Net Logon Server...",
                   "Successfully connected to Battle.Net Logon Server!", "BNLS Authorization passed successfully!",
                   "Establishing connection to " + QString(a.server) + "...", "Successfully connected to Battle.Net!",
                   "Version check and CD-Key check passed.", "Logged on successfully!", "Joined Public Channel: Home",
                   "Grunt: hello all", ""}));
  // The expected list order is not the order in which the users arrived, since alpha came first.
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"Grunt", 12}, {"alpha", 4}, {"Relay", 10}}));
  EXPECT_EQ(w->txtchan->text(), "Home (3)");
  EXPECT_TRUE(w->Bots[1].connected);
  EXPECT_EQ(w->Bots[1].MyName, "alpha");
  // The lookup uses a lower-case name and still finds the user listed as Grunt.
  EXPECT_EQ(w->Bots[1].getuserd("grunt").product, "Warcraft III: Reign of Chaos (Level: 7, best race: Orcs).");
  EXPECT_EQ(view().last(), (ChatRun{colours::White, ": hello all\r\n"}));
}

}  // namespace
