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

// Every reason word of the public header is the word of some case here, but
// two: Timeout (its own tests) and CDKeyMalformed (refused before anything is sent).
TEST(ReasonWords, EachCaseUsesAWordOfThePublicHeader) {
  const QByteArrayList words = {quorvane::logon_failure::BNLSAuthorization, quorvane::logon_failure::BNLSVersionCheck,
                                quorvane::logon_failure::BNLSCDKey,         quorvane::logon_failure::BNLSClosed,
                                quorvane::logon_failure::VersionInvalid,    quorvane::logon_failure::VersionOld,
                                quorvane::logon_failure::CDKeyInvalid,      quorvane::logon_failure::CDKeyWrongProduct,
                                quorvane::logon_failure::CDKeyBanned,       quorvane::logon_failure::CDKeyInUse,
                                quorvane::logon_failure::AccountMissing,    quorvane::logon_failure::AccountCreationFailed,
                                quorvane::logon_failure::WrongPassword,     quorvane::logon_failure::PasswordChangeRefused,
                                quorvane::logon_failure::RealmRefused,      quorvane::logon_failure::CharacterRefused,
                                quorvane::logon_failure::RealmClosed,       quorvane::logon_failure::ServerClosed,
                                quorvane::logon_failure::SocketError};
  QByteArrayList used;
  for (const Failure& f : failures(Account{})) {
    EXPECT_TRUE(words.contains(f.reason)) << f.name;
    if (!used.contains(f.reason)) used.append(f.reason);
  }
  EXPECT_EQ(used.size(), words.size());
}

}  // namespace
