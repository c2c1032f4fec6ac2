// SPDX-License-Identifier: GPL-3.0-or-later
// The logon pacer on a clock the test moves: one logon per server address per
// spacing, in the order asked, and what happens to a bot that stops waiting
// (cancelled, deleted, connected by its host). Then reconnection helpers that
// share one pacer.

#include "kit/fake_socket.h"
#include "kit/logon_script.h"
#include "kit/printers.h"

#include <quorvane/logon_failure.h>
#include <quorvane/logon_pacer.h>
#include <quorvane/quorvane.h>
#include <quorvane/reconnector.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kit;
using quorvane::LogonPacer;
using quorvane::Reconnector;

namespace {

// The component is held by unique_ptr so the delete step can destroy it while it waits.
struct Bot {
  FakeNet net;
  std::unique_ptr<Quorvane> q;
};

// Steps, each "MS ACTION BOT [SERVER]": ask (the pacer's Connect), cancel,
// delete, connect (the host's own Connect on the component), due (StartDue),
// slow (each start from now on takes BOT milliseconds of the clock).
// The pacer's doings come out as "MS start BOT" (the component connected) and
// "MS wait BOT SECONDS".
struct PacerCase {
  const char* name;
  // Milliseconds between logons to one server.
  qint32 spacing;
  QByteArrayList steps;
  QByteArrayList expected;
};

class PacingTable : public ::testing::TestWithParam<PacerCase> {};

TEST_P(PacingTable, StartsLogonsInTurn) {
  const PacerCase& c = GetParam();
  qint64 now = 0;
  // Added to the clock inside each start, so the pacer sees the start end later: with slow 40, a
  // starts at 0 and ends at 40, and b becomes due at 1540.
  qint64 startTakes = 0;
  LogonPacer pacer([&now] { return now; });
  pacer.setLogonSpacing(c.spacing);
  std::map<QByteArray, Bot> bots;
  QByteArrayList told;
  // Seconds are rounded up: with spacing 1500, b asked at 0 waits 1500 ms and is told 2, d waits
  // 4500 ms and is told 5, and c asked at 10 on another server waits 1490 ms and is told 2.
  QObject::connect(&pacer, &LogonPacer::LogonWaiting, [&](Quorvane* q, qint32 seconds) {
    told.append(QByteArray::number(now) + " wait " + q->Username() + ' ' + QByteArray::number(seconds));
  });
  // Creates a bot on first mention; later mentions return it and ignore server.
  auto bot = [&](const QByteArray& name, const QByteArray& server) -> Quorvane& {
    Bot& b = bots[name];
    if (!b.q) {
      b.q = std::make_unique<Quorvane>(b.net.factory());
      logon::Account account;
      account.username = name;
      account.server = server;
      logon::apply(*b.q, account);
      // BNLSConnecting marks a start, since Connect raises it first.
      QObject::connect(b.q.get(), &Quorvane::BNLSConnecting, [&told, &now, &startTakes, name] {
        told.append(QByteArray::number(now) + " start " + name);
        now += startTakes;
      });
    }
    return *b.q;
  };
  for (const QByteArray& step : c.steps) {
    const QByteArrayList w = step.split(' ');
    now = w[0].toLongLong();
    const QByteArray& action = w[1];
    if (action == "due") {
      pacer.StartDue();
    } else if (action == "ask") {
      // bnet.example when the step names no server.
      pacer.Connect(&bot(w[2], w.value(3, "bnet.example")));
    } else if (action == "cancel") {
      pacer.Cancel(&bot(w[2], {}));
      EXPECT_FALSE(pacer.Waiting(&bot(w[2], {})));
    } else if (action == "delete") {
      // Erasing destroys the component while the pacer may still hold it in line.
      bots.erase(w[2]);
    } else if (action == "slow") {
      startTakes = w[2].toLongLong();
    } else if (action == "connect") {
      bot(w[2], {}).Connect();
    }
  }
  EXPECT_EQ(told, c.expected);
}

// In BotsOfDifferentServersDoNotWaitForEachOther, ONE.example:6112 waits behind one.example while
// two.example:6113 starts beside two.example, so names compare without case and a missing port
// matches 6112. In AHostConnectingAWaitingBotItselfTakesItOut, b's own start at 200 does not move
// the slot: c, asked at 300, still starts at 1500.
INSTANTIATE_TEST_SUITE_P(
    Pacer, PacingTable,
    ::testing::Values(
        PacerCase{
            "ManyBotsAskingAtOnceStartInTheOrderAsked",
            1500,
            {"0 ask a", "0 ask b", "0 ask c", "0 ask d", "1499 due", "1500 due", "2999 due", "3000 due", "4600 due",
             "9000 due"},
            {"0 start a", "0 wait b 2", "0 wait c 3", "0 wait d 5", "1500 start b", "3000 start c", "4600 start d"}},
        PacerCase{"BotsOfDifferentServersDoNotWaitForEachOther",
                  1500,
                  {"0 ask a one.example", "0 ask b two.example", "10 ask c ONE.example:6112",
                   "20 ask d two.example:6113", "1500 due"},
                  {"0 start a", "0 start b", "10 wait c 2", "20 start d", "1500 start c"}},
        PacerCase{"ABotThatDisconnectsWhileWaitingLosesItsTurnAndTheNextMovesUp",
                  1500,
                  {"0 ask a", "0 ask b", "0 ask c", "100 cancel b", "1500 due", "3000 due"},
                  {"0 start a", "0 wait b 2", "0 wait c 3", "1500 start c"}},
        PacerCase{"AHostThatDeletesAWaitingBot",
                  1500,
                  {"0 ask a", "0 ask b", "0 ask c", "100 delete b", "1500 due", "3000 due"},
                  {"0 start a", "0 wait b 2", "0 wait c 3", "1500 start c"}},
        PacerCase{"AHostConnectingAWaitingBotItselfTakesItOut",
                  1500,
                  {"0 ask a", "0 ask b", "200 connect b", "300 ask c", "1500 due", "3000 due"},
                  {"0 start a", "0 wait b 2", "200 start b", "300 wait c 2", "1500 start c"}},
        PacerCase{"ABotAskingAgainKeepsItsPlace",
                  1500,
                  {"0 ask a", "0 ask b", "0 ask c", "700 ask b", "1500 due", "3000 due"},
                  {"0 start a", "0 wait b 2", "0 wait c 3", "1500 start b", "3000 start c"}},
        PacerCase{"AServerQuietForLongerThanTheSpacingStartsAtOnce",
                  1500,
                  {"0 ask a", "5000 ask b", "5001 ask c", "6499 due", "6500 due"},
                  {"0 start a", "5000 start b", "5001 wait c 2", "6500 start c"}},
        PacerCase{"TheSpacingCountsFromTheEndOfAStartThatTookTime",
                  1500,
                  {"0 slow 40", "0 ask a", "0 ask b", "1500 due", "1539 due", "1540 due"},
                  {"0 start a", "0 wait b 2", "1540 start b"}},
        PacerCase{
            "NoSpacingStartsEveryone", 0, {"0 ask a", "0 ask b", "0 ask c"}, {"0 start a", "0 start b", "0 start c"}}),
    [](const ::testing::TestParamInfo<PacerCase>& info) { return std::string(info.param.name); });

// Bots that lose their server together come back one spacing apart; one whose
// host stops it while it waits its turn never connects.
TEST(PacedReconnectors, TriesWaitTheirTurnAndAStoppedOneLeavesTheLine) {
  qint64 now = 1'000'000;
  LogonPacer pacer([&now] { return now; });
  Bot bots[3];
  Reconnector* reconnectors[3];
  QByteArrayList told;
  for (int i = 0; i < 3; ++i) {
    Bot& b = bots[i];
    b.q = std::make_unique<Quorvane>(b.net.factory());
    logon::Account account;
    account.username = "bot" + QByteArray::number(i);
    logon::apply(*b.q, account);
    reconnectors[i] = new Reconnector(
        b.q.get(), [&now] { return now; }, [] { return 0.5; });
    reconnectors[i]->setLogonPacer(&pacer);
    QObject::connect(reconnectors[i], &Reconnector::Reconnecting, [&told, &now, i](qint32 attempt) {
      told.append(QByteArray::number(now) + " try bot" + QByteArray::number(i) + " #" + QByteArray::number(attempt));
    });
    b.q->Connect();
    b.net.bnet().raiseConnected();
    // Emitted by hand, so each bot has reported a logon before its server goes.
    emit b.q->LoggedOnAs(account.username, account.username, "RATS");
  }
  // Connected only now, so told holds just the reconnection round.
  QObject::connect(&pacer, &LogonPacer::LogonWaiting, [&](Quorvane* q, qint32 seconds) {
    told.append(QByteArray::number(now) + " wait " + q->Username() + ' ' + QByteArray::number(seconds));
  });
  for (Bot& b : bots) b.net.bnet().raiseClosedByPeer();
  now += 10'000;  // the delay is over for all three
  // bot0 starts at once; bot1 and bot2 are told to wait 2 and 3 seconds, 1500 and 3000 ms.
  for (Reconnector* r : reconnectors) r->TryNow();
  EXPECT_TRUE(reconnectors[1]->Waiting());
  // Stopping bot1 takes it out of the pacer's line.
  reconnectors[1]->Disconnect();
  EXPECT_FALSE(pacer.Waiting(bots[1].q.get()));
  now += 1'500;
  // After one spacing bot2 moves up into bot1's slot and starts; Reconnecting is told only when a
  // try really starts, not when it joins the line.
  pacer.StartDue();
  now += 1'500;
  // Nothing is left to start.
  pacer.StartDue();
  EXPECT_EQ(told, (QByteArrayList{"1010000 try bot0 #1", "1010000 wait bot1 2", "1010000 wait bot2 3",
                                  "1011500 try bot2 #1"}));
  EXPECT_EQ(bots[1].net.bnls().connects, 1) << "the stopped bot never connected again";
  // bot2 dialled twice: the first Connect and its try.
  EXPECT_EQ(bots[2].net.bnls().connects, 2);
}

// A pacer deleted while a try waits there leaves the try to connect at once.
TEST(PacedReconnectors, APacerDeletedUnderAWaitingTryLetsItConnect) {
  qint64 now = 0;
  // Held by unique_ptr so reset can delete it while a try waits.
  auto pacer = std::make_unique<LogonPacer>([&now] { return now; });
  Bot first, second;
  for (Bot* b : {&first, &second}) {
    b->q = std::make_unique<Quorvane>(b->net.factory());
    logon::apply(*b->q, logon::Account{});
  }
  // first takes the slot at time 0, so second's try has to wait.
  pacer->Connect(first.q.get());
  auto* r = new Reconnector(
      second.q.get(), [&now] { return now; }, [] { return 0.5; });
  r->setLogonPacer(pacer.get());
  // A failed logon gives the reconnector a try to make.
  emit second.q->LogonFailed(quorvane::logon_failure::Timeout, "");
  r->TryNow();
  EXPECT_TRUE(pacer->Waiting(second.q.get()));
  EXPECT_EQ(second.net.bnls().connects, 0);
  pacer.reset();
  // Deleting the pacer starts the waiting try at once, and the reconnector no longer waits.
  EXPECT_EQ(second.net.bnls().connects, 1);
  EXPECT_FALSE(r->Waiting());
}

}  // namespace
