// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/reconnect_policy.h"
#include "kit/printers.h"

#include <quorvane/logon_failure.h>

#include <gtest/gtest.h>

#include <QSet>

#include <limits>
#include <random>

using namespace quorvane;
namespace lf = quorvane::logon_failure;

namespace {

// A random source that always draws the middle: no jitter.
ReconnectPolicy::UnitRandom fixed(double value) {
  return [value] { return value; };
}

// Reports ServerClosed the given number of times, expects a retry each time and collects the
// delays in order.
QList<qint64> delays(ReconnectPolicy& policy, int tries) {
  QList<qint64> result;
  for (int i = 0; i < tries; ++i) {
    const ReconnectPolicy::Decision d = policy.logonFailed(lf::ServerClosed);
    EXPECT_TRUE(d.retry);
    result.append(d.delay);
  }
  return result;
}

// The nominal delay starts at 10 s and doubles on each try. The sixth try would be 320 s, so it is
// capped at 300 s. reset() starts the sequence over.
TEST(ReconnectPolicy, DelaysDoubleUpToFiveMinutes) {
  ReconnectPolicy policy(fixed(0.5));
  EXPECT_EQ(delays(policy, 8), (QList<qint64>{10000, 20000, 40000, 80000, 160000, 300000, 300000, 300000}));
  policy.reset();
  EXPECT_EQ(delays(policy, 2), (QList<qint64>{10000, 20000}));
}

// A draw of 0 gives 80% of the nominal delay and a draw near 1 gives 120%. For the first try that
// is 8000 and 12000 ms.
TEST(ReconnectPolicy, JitterStaysWithinTwentyPercent) {
  ReconnectPolicy low(fixed(0.0));
  EXPECT_EQ(delays(low, 2), (QList<qint64>{8000, 16000}));
  ReconnectPolicy high(fixed(0.9999999));
  EXPECT_EQ(delays(high, 2), (QList<qint64>{12000, 24000}));

  // A fixed seed makes the 200 draws the same on every run.
  std::mt19937 engine(13);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  ReconnectPolicy policy([&] { return unit(engine); });
  QSet<qint64> seen;
  for (int i = 0; i < 200; ++i) {
    // Shifting stops at i = 5, which gives 320000; the min with 300000 matches the cap.
    const qint64 nominal = std::min<qint64>(300000, 10000LL << std::min(i, 5));
    const qint64 delay = policy.logonFailed(lf::Timeout).delay;
    EXPECT_GE(delay, nominal * 8 / 10) << i;
    EXPECT_LE(delay, nominal * 12 / 10) << i;
    seen.insert(delay);
  }
  EXPECT_GT(seen.size(), 100);  // the waits do differ

  // A source that strays outside [0, 1) cannot push a wait outside the jitter.
  for (double stray : {-3.0, 7.0, std::numeric_limits<double>::quiet_NaN()}) {
    // Draws below 0, above 1 or NaN still land within the first try's jitter band of 8000 to 12000
    // ms.
    ReconnectPolicy policy(fixed(stray));
    const qint64 delay = policy.logonFailed(lf::SocketError).delay;
    EXPECT_GE(delay, 8000) << stray;
    EXPECT_LE(delay, 12000) << stray;
  }
}

// The back-off restarts only after 60000 ms or more in chat. At 59999 ms the third delay, 40 s,
// follows. At exactly 60000 ms the delays start over at 10 s and tries() is 1.
TEST(ReconnectPolicy, StartsOverAfterAMinuteInChat) {
  ReconnectPolicy policy(fixed(0.5));
  EXPECT_EQ(delays(policy, 2), (QList<qint64>{10000, 20000}));
  policy.reachedChat(1'000'000);
  EXPECT_EQ(policy.connectionLost(1'059'999).delay, 40000);  // a second short of a minute
  EXPECT_EQ(policy.logonFailed(lf::Timeout).delay, 80000);
  policy.reachedChat(2'000'000);
  EXPECT_EQ(policy.connectionLost(2'060'000).delay, 10000);
  EXPECT_EQ(policy.tries(), 1);
  // A loss with no stay in chat since the last one backs off further.
  EXPECT_EQ(policy.connectionLost(9'000'000).delay, 20000);
}

// Every reason word: permanent ones give up, a CD-key in use waits the longest
// delay without moving the back-off on, the rest back off. Each constant's text
// is its own name.
TEST(ReconnectPolicy, DecidesOnEveryReasonWord) {
  // ROW stringizes the constant's name and uses the constant's value as the word. Its constant
  // flag lets the loop check that both texts agree.
  enum Expect { GiveUp, Longest, BackOff };
#define ROW(word, expect) \
  { #word, lf::word, expect, true }
  const struct {
    const char* name;
    const char* word;
    Expect expect;
    bool constant;
  } rows[] = {
      ROW(BNLSAuthorization, GiveUp),
      ROW(BNLSVersionCheck, BackOff),
      ROW(BNLSCDKey, GiveUp),
      ROW(BNLSClosed, BackOff),
      ROW(VersionInvalid, GiveUp),
      ROW(VersionOld, GiveUp),
      ROW(CDKeyInvalid, GiveUp),
      ROW(CDKeyWrongProduct, GiveUp),
      ROW(CDKeyBanned, GiveUp),
      ROW(CDKeyInUse, Longest),
      ROW(CDKeyMalformed, GiveUp),
      ROW(AccountMissing, GiveUp),
      ROW(AccountCreationFailed, GiveUp),
      ROW(WrongPassword, GiveUp),
      ROW(PasswordChangeRefused, GiveUp),
      ROW(RealmRefused, BackOff),
      ROW(CharacterRefused, GiveUp),
      ROW(RealmClosed, BackOff),
      ROW(ServerClosed, BackOff),
      ROW(SocketError, BackOff),
      ROW(Timeout, BackOff),
      {"an unknown word", "SomethingNew", BackOff, false},
      {"no word", "", BackOff, false},
  };
#undef ROW
  // Each row gets a fresh policy one ServerClosed try in, so a back-off now gives 20 s. For
  // CDKeyInUse, the ServerClosed that follows still gives 20 s, which shows the longest delay did
  // not advance the back-off. The unknown and empty words back off like transient failures.
  for (const auto& row : rows) {
    if (row.constant) {
      EXPECT_STREQ(row.word, row.name);
    }
    ReconnectPolicy policy(fixed(0.5));
    policy.logonFailed(lf::ServerClosed);  // one try behind: the next back-off is 20 s
    const ReconnectPolicy::Decision d = policy.logonFailed(QByteArray(row.word));
    EXPECT_EQ(ReconnectPolicy::isPermanent(row.word), row.expect == GiveUp) << row.name;
    switch (row.expect) {
      case GiveUp: EXPECT_FALSE(d.retry) << row.name; break;
      case Longest:
        EXPECT_TRUE(d.retry) << row.name;
        EXPECT_EQ(d.delay, ReconnectPolicy::LongestDelay) << row.name;
        EXPECT_EQ(policy.logonFailed(lf::ServerClosed).delay, 20000) << row.name;
        break;
      case BackOff:
        EXPECT_TRUE(d.retry) << row.name;
        EXPECT_EQ(d.delay, 20000) << row.name;
        break;
    }
  }
}

}  // namespace

namespace {

// With the second argument true, even words that otherwise retry, CDKeyInUse included, give up.
// With false, the same words retry on the same policy.
TEST(ReconnectPolicy, NoTryMendsARealmLogonWithoutACharacter) {
  for (const char* word : {lf::RealmClosed, lf::RealmRefused, lf::Timeout, lf::ServerClosed, lf::CDKeyInUse}) {
    ReconnectPolicy policy(fixed(0.5));
    EXPECT_FALSE(policy.logonFailed(word, true).retry) << word;
    EXPECT_TRUE(policy.logonFailed(word, false).retry) << word;
  }
}

}  // namespace
