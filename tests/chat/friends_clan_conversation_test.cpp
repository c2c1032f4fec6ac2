// SPDX-License-Identifier: GPL-3.0-or-later
// Friends and clans, both directions, byte for byte: what each host call
// sends, and the events each server packet raises. Each row is a connected
// component of its own, so cookies start at 1.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <functional>

using namespace kit;

namespace {

// Wraps one byte as a QByteArray so packet bodies below are built by plain concatenation; char(v)
// keeps values above 0x7F as their raw byte.
QByteArray b(quint8 v) { return QByteArray(1, char(v)); }
// Status, location, product (wire order) and location name, as 0x65 to 0x67 carry them.
QByteArray state(quint8 status, quint8 location, const char* product, const QByteArray& where) {
  // QByteArray(product, 4) copies exactly four bytes, so the all-zero product of the offline
  // entries stays four bytes long instead of ending at the first NUL as a C string would.
  return b(status) + b(location) + QByteArray(product, 4) + nt(where);
}
const QByteArray kTag = dw(0x53775A00);  // "SwZ"
// One 0x65 list: a count byte of 2, then each entry as a name followed by state(). The product
// bytes 3RAW come out as WAR3 in the events, so products are told in reverse of wire order.
const QByteArray kTwoFriends =
    bnetFrame(0x65, b(2) + nt("one") + state(1, 2, "3RAW", "Lobby") + nt("two") + state(0, 0, "\0\0\0\0", ""));
// Reused as the opening server phase of several rows, so a later update, removal or move has
// entries 0 and 1 to act on. FriendListed reads index, name, location text, status text, product,
// location name, then the location and status numbers. Later rows show status 5 reading mutual,
// away where 1 reads mutual, an update for index 7, past the entries kept, with an empty name, and
// index 0 naming two once entry 0 is removed.
const QList<Step> kTwoFriendsTold = {
    feed(Sock::Bnet, kTwoFriends),
    event("FriendsList\t2"),
    event("FriendListed\t0\tone\tin chat\tmutual\tWAR3\tLobby\t2\t1"),
    event("FriendListed\t1\ttwo\toffline\t\t\t\t0\t0"),
};

// One turn of a conversation: in a host phase the Writes steps at the front of steps are what call
// must write and the rest are played afterwards; in a server phase every step goes to play.
struct Phase {
  std::function<void(Quorvane&)> call;  // the host's part, before the steps; none for a server's
  QList<Step> steps;
};
// One test instance; its phases run in order on the same component, so cookies and friend entries
// carry over from phase to phase.
struct Row {
  const char* name;
  QList<Phase> phases;
};

using Call = std::function<void(Quorvane&)>;
// The steps given here should start with the Writes the call produces; the test peels those off
// before handing the rest to play.
Phase host(Call call, QList<Step> steps) { return {std::move(call), std::move(steps)}; }
// Leaves call as an empty std::function, which tests false, so the test skips both the call and
// the write check.
Phase server(QList<Step> steps) { return {{}, std::move(steps)}; }

// Built once on first use as a function-local static, so the table and the lambdas it holds live
// for the whole run.
const QList<Row>& rows() {
  // Friend changes from the host travel as chat commands in 0x0E, while each clan request the host
  // writes starts with a dword cookie that the reply's event reports first. SetClanMOTD gets
  // cookie 2 after RequestClanMOTD took 1, so cookies count up across request kinds. In
  // ReplyUnderACookieNoRequestHasRaisesNothing a 0x78 under cookie 1 raises nothing while cookie 1
  // waits for a 0x77, so a reply must match both the cookie and the packet id of its request.
  static const QList<Row> table = {
      {"FriendsListAskedAndTold",
       {host([](Quorvane& q) { q.RequestFriendsList(); }, {writes(Sock::Bnet, bnetFrame(0x65))}),
        server(kTwoFriendsTold)}},
      {"FriendUpdateNamesTheEntry",
       {server(kTwoFriendsTold),
        server({feed(Sock::Bnet, bnetFrame(0x66, b(1) + state(5, 5, "PX3W", "ladder night"))),
                event("FriendUpdate\t1\ttwo\tin a private game, mutual\tmutual, away\tW3XP\tladder night\t5\t5"),
                feed(Sock::Bnet, bnetFrame(0x66, b(7) + state(0, 0, "\0\0\0\0", ""))),
                event("FriendUpdate\t7\t\toffline\t\t\t\t0\t0")})}},
      {"FriendAdded",
       {host([](Quorvane& q) { EXPECT_TRUE(q.AddFriend("three")); },
             {writes(Sock::Bnet, bnetFrame(0x0E, nt("/f add three")))}),
        server({feed(Sock::Bnet, bnetFrame(0x67, nt("three") + state(2, 1, "RATS", ""))),
                event("FriendAdded\t0\tthree\tnot in chat\tdo not disturb\tSTAR\t\t1\t2")})}},
      {"FriendRemovedAndTheListClosesUp",
       {server(kTwoFriendsTold),
        host([](Quorvane& q) { EXPECT_TRUE(q.RemoveFriend("one")); },
             {writes(Sock::Bnet, bnetFrame(0x0E, nt("/f remove one")))}),
        server({feed(Sock::Bnet, bnetFrame(0x68, b(0))), event("FriendRemoved\t0\tone"),
                feed(Sock::Bnet, bnetFrame(0x66, b(0) + state(0, 0, "\0\0\0\0", ""))),
                event("FriendUpdate\t0\ttwo\toffline\t\t\t\t0\t0")})}},
      {"FriendPromoted",
       {server(kTwoFriendsTold),
        host([](Quorvane& q) { EXPECT_TRUE(q.PromoteFriend("two")); },
             {writes(Sock::Bnet, bnetFrame(0x0E, nt("/f promote two")))}),
        server({feed(Sock::Bnet, bnetFrame(0x69, b(1) + b(0))), event("FriendMoved\t1\t0\ttwo"),
                feed(Sock::Bnet, bnetFrame(0x66, b(0) + state(0, 0, "\0\0\0\0", ""))),
                event("FriendUpdate\t0\ttwo\toffline\t\t\t\t0\t0")})}},
      {"ClanInfoAtLogon",
       {server({feed(Sock::Bnet, bnetFrame(0x75, b(0) + kTag + b(3))), event("ClanInfo\tSwZ\t3\tshaman")})}},
      {"ClanRoster",
       {host([](Quorvane& q) { EXPECT_EQ(q.RequestClanMembers(), 1); }, {writes(Sock::Bnet, bnetFrame(0x7D, dw(1)))}),
        server({feed(Sock::Bnet, bnetFrame(0x7D, dw(1) + b(2) + nt("boss") + b(4) + b(1) + nt("Clan SwZ") + nt("new") +
                                                     b(0) + b(0) + nt(""))),
                event("ClanMemberList\t1\t2"), event("ClanMember\tboss\t4\tchieftain\t1\tonline\tClan SwZ"),
                event("ClanMember\tnew\t0\tinitiate\t0\toffline\t")})}},
      {"ClanMessageOfTheDay",
       {host([](Quorvane& q) { EXPECT_EQ(q.RequestClanMOTD(), 1); }, {writes(Sock::Bnet, bnetFrame(0x7C, dw(1)))}),
        server(
            {feed(Sock::Bnet, bnetFrame(0x7C, dw(1) + dw(0) + nt("war tonight"))), event("ClanMOTD\t1\twar tonight")}),
        host([](Quorvane& q) { EXPECT_TRUE(q.SetClanMOTD("peace")); },
             {writes(Sock::Bnet, bnetFrame(0x7B, dw(2) + nt("peace")))})}},
      {"InvitationSentAndAccepted",
       {host([](Quorvane& q) { EXPECT_EQ(q.InviteToClan("newbie"), 1); },
             {writes(Sock::Bnet, bnetFrame(0x77, dw(1) + nt("newbie")))}),
        server({feed(Sock::Bnet, bnetFrame(0x77, dw(1) + b(6))),
                event("ClanResult\t1\tInvite\tnewbie\t6\tAccepted\tThe invitation was accepted.\t")})}},
      {"InvitationRefusedForRank",
       {host([](Quorvane& q) { q.InviteToClan("newbie"); },
             {writes(Sock::Bnet, bnetFrame(0x77, dw(1) + nt("newbie")))}),
        server(
            {feed(Sock::Bnet, bnetFrame(0x77, dw(1) + b(7))),
             event("ClanResult\t1\tInvite\tnewbie\t7\tNotAuthorized\tYour rank in the clan does not allow it.\t")})}},
      {"AnswersMatchedByCookieNotOrder",
       {host(
            [](Quorvane& q) {
              // Cookies 1 and 2 go out in call order; the server answers 2 before 1, and each
              // event still carries the name and kind of the request under its cookie, in the
              // order the replies arrive.
              q.InviteToClan("first");
              q.RemoveClanMember("second");
            },
            {writes(Sock::Bnet, bnetFrame(0x77, dw(1) + nt("first"))),
             writes(Sock::Bnet, bnetFrame(0x78, dw(2) + nt("second")))}),
        server({feed(Sock::Bnet, bnetFrame(0x78, dw(2) + b(2)) + bnetFrame(0x77, dw(1) + b(4))),
                event("ClanResult\t2\tRemove\tsecond\t2\tTooSoon\tNot yet: the clan or the member is less than a week "
                      "old.\t"),
                event("ClanResult\t1\tInvite\tfirst\t4\tDeclined\tThe invitation was declined.\t")})}},
      {"ReplyUnderACookieNoRequestHasRaisesNothing",
       {host([](Quorvane& q) { q.InviteToClan("first"); }, {writes(Sock::Bnet, bnetFrame(0x77, dw(1) + nt("first")))}),
        server({feed(Sock::Bnet, bnetFrame(0x77, dw(42) + b(0)) + bnetFrame(0x78, dw(1) + b(0)) +
                                     bnetFrame(0x7D, dw(9) + b(0)) + bnetFrame(0x7C, dw(9) + dw(0) + nt("x")) +
                                     bnetFrame(0x82, dw(9) + b(0x0C)) + bnetFrame(0x77, dw(1) + b(0))),
                event("ClanResult\t1\tInvite\tfirst\t0\tSuccess\tDone.\t")})}},
      {"RankChangeRefused",
       {host([](Quorvane& q) { EXPECT_EQ(q.SetClanRank("peon1", 3), 1); },
             {writes(Sock::Bnet, bnetFrame(0x7A, dw(1) + nt("peon1") + b(3)))}),
        server({feed(Sock::Bnet, bnetFrame(0x7A, dw(1) + b(7))),
                event("ClanResult\t1\tRank\tpeon1\t7\tNotAuthorized\tYour rank in the clan does not allow it.\t")})}},
      {"MemberInformation",
       {host([](Quorvane& q) { EXPECT_EQ(q.RequestClanMemberInfo("SwZ", "boss"), 1); },
             {writes(Sock::Bnet, bnetFrame(0x82, dw(1) + kTag + nt("boss")))}),
        server(
            {feed(Sock::Bnet, bnetFrame(0x82, dw(1) + b(0) + nt("Sub War") + b(4) + dw(0x4AC40080) + dw(0x01D5C119))),
             event("ClanMemberInfo\t1\tboss\t0\tSuccess\tDone.\tSub War\t4\tchieftain\t2020-01-02 03:04:05")}),
        host([](Quorvane& q) { EXPECT_EQ(q.RequestClanMemberInfo("SwZ", "nobody"), 2); },
             {writes(Sock::Bnet, bnetFrame(0x82, dw(2) + kTag + nt("nobody")))}),
        server({feed(Sock::Bnet, bnetFrame(0x82, dw(2) + b(0x0C))),
                event("ClanMemberInfo\t2\tnobody\t12\tNotMember\tThe user is not in that clan.\t\t0\t\t")})}},
      {"FoundingCandidates",
       {host([](Quorvane& q) { EXPECT_EQ(q.FindClanCandidates("SwZ"), 1); },
             {writes(Sock::Bnet, bnetFrame(0x70, dw(1) + kTag))}),
        server({feed(Sock::Bnet, bnetFrame(0x70, dw(1) + b(0) + b(2) + nt("a") + nt("b"))),
                event("ClanResult\t1\tFindCandidates\tSwZ\t0\tSuccess\tDone.\ta,b")}),
        host([](Quorvane& q) { q.FindClanCandidates("SwZ"); }, {writes(Sock::Bnet, bnetFrame(0x70, dw(2) + kTag))}),
        server({feed(Sock::Bnet, bnetFrame(0x70, dw(2) + b(1) + b(0))),
                event("ClanResult\t2\tFindCandidates\tSwZ\t1\tTagTaken\tThat clan tag is already taken.\t")})}},
      {"FoundersInvited",
       {host(
            [](Quorvane& q) {
              // The request writes the founder count as one byte, then each name; the name b that
              // the reply returns ends the event, the slot where FindCandidates lists a,b.
              EXPECT_EQ(q.InviteClanFounders("Sub War", "SwZ", {"a", "b"}), 1);
            },
            {writes(Sock::Bnet, bnetFrame(0x71, dw(1) + nt("Sub War") + kTag + b(2) + nt("a") + nt("b")))}),
        server({feed(Sock::Bnet, bnetFrame(0x71, dw(1) + b(5) + nt("b"))),
                event("ClanResult\t1\tInviteFounders\tSub War\t5\tUnavailable\tThe user could not be reached: "
                      "offline, in a game, or already in a clan.\tb")})}},
      {"InvitationReceivedAndAccepted",
       {server({feed(Sock::Bnet, bnetFrame(0x79, dw(9) + kTag + nt("Sub War") + nt("boss"))),
                event("ClanInvitation\t9\tSwZ\tSub War\tboss\tFalse\t")}),
        host(
            [](Quorvane& q) {
              // Accepting writes back cookie 9, the tag and the inviter, then the byte 6, the code
              // ClanResult names Accepted; declining in the next row writes 4, the code named
              // Declined.
              EXPECT_TRUE(q.AnswerClanInvitation(9, true));
              // The second answer to the same invitation returns false and writes nothing, since
              // the expected bytes hold just one 0x79 frame.
              EXPECT_FALSE(q.AnswerClanInvitation(9, true));
            },
            {writes(Sock::Bnet, bnetFrame(0x79, dw(9) + kTag + nt("boss") + b(6)))})}},
      {"FoundingInvitationDeclined",
       {server({feed(Sock::Bnet,
                     bnetFrame(0x72, dw(9) + kTag + nt("Sub War") + nt("boss") + b(2) + nt("alpha") + nt("b"))),
                event("ClanInvitation\t9\tSwZ\tSub War\tboss\tTrue\talpha,b")}),
        host([](Quorvane& q) { EXPECT_TRUE(q.AnswerClanInvitation(9, false)); },
             {writes(Sock::Bnet, bnetFrame(0x72, dw(9) + kTag + nt("boss") + b(4)))})}},
      {"MembersComeGoAndRanksChange",
       {server({feed(Sock::Bnet, bnetFrame(0x7F, nt("grunt1") + b(2) + b(1) + nt("Lobby"))),
                event("ClanMemberUpdate\tgrunt1\t2\tgrunt\t1\tonline\tLobby"),
                feed(Sock::Bnet, bnetFrame(0x7E, nt("grunt1"))), event("ClanMemberRemoved\tgrunt1"),
                feed(Sock::Bnet, bnetFrame(0x81, b(1) + b(2) + nt("boss"))),
                event("ClanRankChanged\t1\t2\tgrunt\tboss")})}},
      {"CutShortPacketsRaiseNothing",
       {server({feed(Sock::Bnet, bnetFrame(0x65, b(3) + nt("one")) + bnetFrame(0x7F, nt("x") + b(1)) +
                                     bnetFrame(0x75, b(0) + dw(1)) + bnetFrame(0x81, b(1))),
                feed(Sock::Bnet, bnetFrame(0x7E, nt("after"))), event("ClanMemberRemoved\tafter")})}},
  };
  return table;
}

struct FriendsClanConversation : ::testing::TestWithParam<Row> {};

TEST_P(FriendsClanConversation, BytesAndEvents) {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  net.bnet().raiseConnected();
  // Taking the logon bytes here and clearing BnetConnected below leaves each phase to see only its
  // own bytes and events.
  net.bnet().takeWritten();
  events.lines.clear();
  for (const Phase& phase : GetParam().phases) {
    // A copy, because takeFirst below removes the call's Writes steps and the parameter is const.
    QList<Step> steps = phase.steps;
    if (phase.call) {
      // What the call wrote comes first; play sees only what comes after it starts.
      phase.call(q);
      // The leading Writes steps are joined into one byte string, so a call that writes two frames
      // is checked for their bytes and order but not for where one frame ends.
      QByteArray expected;
      while (!steps.isEmpty() && steps.first().kind == Step::Writes) expected += steps.takeFirst().bytes;
      // ASSERT ends the row on a mismatch, since the server steps that follow assume the request
      // went out.
      ASSERT_EQ(net.bnet().takeWritten(), expected);
    }
    ASSERT_TRUE(play(net, events, steps));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPacket, FriendsClanConversation, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls that cannot be sent send nothing and say so.
TEST(FriendsClanCalls, RefusedNamesTagsAndRanksSendNothing) {
  FakeNet net;
  Quorvane q{net.factory()};
  EXPECT_FALSE(q.AddFriend("one"));  // not connected
  // 0 is never a cookie in the rows above, which start counting at 1, so it marks a request that
  // was not sent.
  EXPECT_EQ(q.RequestClanMembers(), 0);
  net.bnet().raiseConnected();
  net.bnet().takeWritten();
  EXPECT_FALSE(q.AddFriend(""));
  // A name carrying CR LF and a second command is refused, like the empty name above and the name
  // with a space below.
  EXPECT_FALSE(q.AddFriend("one\r\n/quit"));
  EXPECT_FALSE(q.RemoveFriend("two words"));
  // 5 and -1 sit just outside 0 to 4, the ranks this file names from initiate to chieftain.
  EXPECT_EQ(q.SetClanRank("peon", 5), 0);
  EXPECT_EQ(q.SetClanRank("peon", -1), 0);
  // Seven characters cannot fit the tag, which travels as a single dword of four bytes.
  EXPECT_EQ(q.FindClanCandidates("TOOLONG"), 0);
  EXPECT_EQ(q.InviteClanFounders("Sub War", "SwZ", {}), 0);
  // The explicit length 3 keeps the inner NUL in the array, and a MOTD holding one is refused.
  EXPECT_FALSE(q.SetClanMOTD(QByteArray("a\0b", 3)));
  EXPECT_FALSE(q.AnswerClanInvitation(5, true));
  // Checked once at the end: no refused call, connected or not, wrote a byte.
  EXPECT_EQ(net.bnet().written, QByteArray());
}

// Entries are numbered by a byte: a server that keeps adding friends cannot
// make the list the component keeps grow without end.
TEST(FriendsClanCalls, AddsBeyondTheLastEntryNumberAreToldButNotKept) {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  net.bnet().raiseConnected();
  QByteArray adds;
  for (int i = 0; i < 1000; ++i) adds += bnetFrame(0x67, nt("f" + QByteArray::number(i)) + state(0, 0, "\0\0\0\0", ""));
  net.bnet().feed(adds);
  // Entries fill indexes 0 to 255, the range a byte holds; adds past that are still told, the
  // last, f999, under 256, one past the highest index.
  EXPECT_EQ(events.named("FriendAdded").last(), "FriendAdded\t256\tf999\toffline\t\t\t\t0\t0");
  EXPECT_EQ(quorvane::sessionOf(q).friends.size(), 256);
}

// A reply nobody asked for is named on the Debugger, with its cookie.
TEST(FriendsClanCalls, StrayCookieIsToldOnTheDebugger) {
  FakeNet net;
  Quorvane q{net.factory()};
  // true lets Debugger lines into events.lines, which the default recorder leaves out.
  EventRecorder events{q, true};
  net.bnet().raiseConnected();
  // Cookie 42 was never handed out; no request is open at all.
  net.bnet().feed(bnetFrame(0x77, dw(42) + b(0)));
  // contains rather than equality, so other Debugger lines such as the raw In dump may sit
  // alongside; the stream prints every line on failure.
  EXPECT_TRUE(
      events.lines.contains("Debugger\tClan packet 0x77 under cookie 42, which no request waits under: ignored."))
      << events.lines.join('\n').toStdString();
}

}  // namespace
