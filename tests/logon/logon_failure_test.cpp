// SPDX-License-Identifier: GPL-3.0-or-later
// Every way a logon ends short of chat, as a scripted conversation: the event
// that tells the case, then exactly one LogonFailed with its reason word and
// sentence, and the connections left as they were (the component closes only
// what it always closed).

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/logon_failures.h"
#include "kit/printers.h"

#include <quorvane/logon_failure.h>
#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;
using quorvane::SocketState;

namespace {

const char* stateName(SocketState s) {
  switch (s) {
    case SocketState::Closed: return "closed";
    case SocketState::Connecting: return "connecting";
    case SocketState::Connected: return "connected";
    default: return "closing";
  }
}

class EveryFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(EveryFailure, EndsInOneLogonFailed) {
  const Failure& f = GetParam();
  FakeNet net;
  Quorvane q(net.factory());
  EventRecorder events(q);
  apply(q, f.account);
  q.Connect();
  events.take();  // BNLSConnecting
  EXPECT_TRUE(play(net, events, f.steps + QList<Step>{event(f.line(), "LogonFailed")}));
  EXPECT_STREQ(stateName(net.bnls().state()), stateName(f.bnls));
  EXPECT_STREQ(stateName(net.bnet().state()), stateName(f.bnet));
  EXPECT_STREQ(stateName(net.realm().state()), stateName(f.realm));

  // Whatever the servers do next, the logon has already ended.
  events.take();
  net.bnls().raiseClosedByPeer();
  net.bnet().raiseError(10054, "reset");
  net.realm().raiseClosedByPeer();
  EXPECT_TRUE(events.named("LogonFailed").isEmpty()) << events.lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryFailure, ::testing::ValuesIn(failures(Account{})),
                         [](const auto& info) { return std::string(info.param.name); });

// The chat client disconnects from inside the event that tells the case, and
// still hears why; a host that connects again from inside it has started
// another logon, which the abandoned one's LogonFailed would only confuse.
TEST(HostInsideTheTellingEvent, DisconnectStillHearsWhyReconnectStartsAfresh) {
  for (const bool reconnect : {false, true}) {
    SCOPED_TRACE(reconnect ? "reconnect" : "disconnect");
    FakeNet net;
    Quorvane q(net.factory());
    EventRecorder events(q);
    const Account a;
    apply(q, a);
    QObject::connect(&q, &Quorvane::VersionCheck, [&](qint32 code) {
      if (code == 0) return;
      q.Disconnect();
      if (reconnect) q.Connect();
    });
    q.Connect();
    ASSERT_TRUE(play(net, events, through(fullLogon(a), "0x51")));
    events.take();
    net.bnet().feed(statusReply(0x51, 0x0202));
    const QByteArrayList expected =
        reconnect ? QByteArrayList{"VersionCheck\t5", "BNLSConnecting"}
                  : QByteArrayList{"VersionCheck\t5",
                                   "LogonFailed\tCDKeyBanned\tThe chat server refused the CD-key as banned."};
    EXPECT_EQ(events.take(), expected);
  }
}

// Every reason word of the public header is the word of some case here, but
// three: Timeout (its own tests), CDKeyMalformed (refused before anything is
// sent) and ServerUnproven (local hashing's own tests).
TEST(ReasonWords, EachCaseUsesAWordOfThePublicHeader) {
  const QByteArrayList words = {
      quorvane::logon_failure::BNLSAuthorization, quorvane::logon_failure::BNLSVersionCheck,
      quorvane::logon_failure::BNLSCDKey,         quorvane::logon_failure::BNLSClosed,
      quorvane::logon_failure::VersionInvalid,    quorvane::logon_failure::VersionOld,
      quorvane::logon_failure::CDKeyInvalid,      quorvane::logon_failure::CDKeyWrongProduct,
      quorvane::logon_failure::CDKeyBanned,       quorvane::logon_failure::CDKeyInUse,
      quorvane::logon_failure::AccountMissing,    quorvane::logon_failure::AccountCreationFailed,
      quorvane::logon_failure::WrongPassword,     quorvane::logon_failure::PasswordChangeRefused,
      quorvane::logon_failure::RealmRefused,      quorvane::logon_failure::CharacterRefused,
      quorvane::logon_failure::RealmClosed,       quorvane::logon_failure::ServerClosed,
      quorvane::logon_failure::SocketError,       quorvane::logon_failure::UnexpectedReply};
  QByteArrayList used;
  for (const Failure& f : failures(Account{})) {
    EXPECT_TRUE(words.contains(f.reason)) << f.name;
    if (!used.contains(f.reason)) used.append(f.reason);
  }
  EXPECT_EQ(used.size(), words.size());
}

}  // namespace
