// SPDX-License-Identifier: GPL-3.0-or-later
// A bot's whole evening in one conversation: logon, the home channel and its
// users, chat in every form, and a look at another user's profile.

#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "wire/byte_functions.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;

namespace {

// The test plays one conversation in order, and later steps rely on the state earlier ones leave
// behind. Each play step feeds server frames and expects exactly the listed events in sequence, so
// the ASSERTs stop the test at the first step that diverges.
TEST(ChatConversation, LogonChannelUsersChatWhispersLeaveAndAProfile) {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  const Account a;
  apply(q, a);
  q.Connect();
  // Drains the recorder so the play steps see only what happens from logon on.
  events.take();  // BNLSConnecting

  // fullLogon scripts the whole logon for the same account that apply configured on the component.
  ASSERT_TRUE(play(net, events, fullLogon(a)));

  // One feed carries three ID 1 frames and yields three UserInChannel events in frame order. Each
  // event replaces the statstring with a description and gives the product as the statstring's
  // first four characters reversed, for example "RATS" becomes STAR.
  ASSERT_TRUE(play(net, events,
                   {
                       feed(Sock::Bnet, chatEventFrame(7, 0, 0, "alpha", "Home")),
                       event("JoinedChannel\tHome\t0\tFalse"),
                       feed(Sock::Bnet, chatEventFrame(1, 0, 31, "alpha", "RATS 0 0 5 0 0 0 0 0 0") +
                                            chatEventFrame(1, 0x02, 140, "Grunt", "3RAW 1O3W 7") +
                                            chatEventFrame(1, 0x10, 0, "Relay", "TAHC")),
                       event("UserInChannel\talpha\t0\tStarcraft (5 wins).\t31\tSTAR\tFalse"),
                       event("UserInChannel\tGrunt\t2\tWarcraft III: Reign of Chaos (Level: 7, best race: Orcs).\t140\t"
                             "WAR3\tFalse"),
                       event("UserInChannel\tRelay\t16\ta Chat bot.\t0\tCHAT\tFalse"),
                       feed(Sock::Bnet, chatEventFrame(2, 0, 62, "Ladder", "PXES 1520 0 12 0 0 0 0 0 0")),
                       event("UserJoins\tLadder\t0\tStarcraft: Brood War (12 wins, with a rating of 1520 on the "
                             "ladder).\t62\tSEXP\tFalse"),
                       feed(Sock::Bnet, chatEventFrame(5, 0x02, 140, "Grunt", "hello all")),
                       event("UserTalk\tGrunt\t2\thello all\t140\tFalse"),
                       feed(Sock::Bnet, chatEventFrame(23, 0x02, 140, "Grunt", "waves")),
                       event("UserEmote\tGrunt\t2\twaves\tFalse"),
                       feed(Sock::Bnet, chatEventFrame(4, 0, 62, "Ladder", "game tonight?")),
                       event("WhisperFromUser\tLadder\t0\tgame tonight?\tFalse"),
                   }));

  // What the host does itself is checked as it happens; play looks at what follows.
  q.Send("/w Ladder sure");
  // The whisper command is sent unchanged as packet 0x0E with a terminating zero byte; the host's
  // echo only arrives in the next step.
  EXPECT_EQ(net.bnet().sends.last(), bnetFrame(0x0E, nt("/w Ladder sure")));
  // The server echoes the whisper as ID 10, which becomes WhisperToUser. An ID 3 frame with empty
  // text becomes UserLeaves, which carries no text field.
  ASSERT_TRUE(play(net, events,
                   {
                       feed(Sock::Bnet, chatEventFrame(10, 0, 62, "Ladder", "sure")),
                       event("WhisperToUser\tLadder\t0\tsure\t62\tFalse"),
                       feed(Sock::Bnet, chatEventFrame(3, 0x02, 140, "Grunt", "")),
                       event("UserLeaves\tGrunt\t2\tFalse"),
                   }));

  const QList<QByteArray> keys = {"profile\\sex", "profile\\location", "profile\\description"};
  q.RequestKey("Ladder", keys);
  // The component chooses the request ID itself, so the test reads it back from offset 12 of the
  // sent frame. That offset falls after the 4-byte header and the dwords 1 and 3, which the
  // expected frame below matches with one name and three keys.
  const auto requestId = static_cast<quint32>(quorvane::dwordAt(net.bnet().sends.last(), 12));
  EXPECT_EQ(net.bnet().sends.last(),
            bnetFrame(0x26, dw(1) + dw(3) + dw(requestId) + nt("Ladder") + nt(keys[0]) + nt(keys[1]) + nt(keys[2])));
  // The reply echoes the request ID and gives the values in key order. KeyReturn escapes the
  // backslash in key names as \x5C and CR LF in values as \x0D\x0A, and the empty first value
  // leaves an empty last field.
  EXPECT_TRUE(play(net, events,
                   {
                       feed(Sock::Bnet, bnetFrame(0x26, dw(1) + dw(3) + dw(requestId) + nt("") + nt("Lakeside") +
                                                            nt("ladder player\r\nask me for games"))),
                       event("KeyReturn\tprofile\\x5Csex\t"),
                       event("KeyReturn\tprofile\\x5Clocation\tLakeside"),
                       event("KeyReturn\tprofile\\x5Cdescription\tladder player\\x0D\\x0Aask me for games"),
                   }));
  // Nothing in the conversation, including the profile lookup, drops the connection.
  EXPECT_TRUE(q.Connected());
}

}  // namespace
