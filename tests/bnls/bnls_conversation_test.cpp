// SPDX-License-Identifier: GPL-3.0-or-later
// The BNLS side of the logon: the trace text, replies cut and merged by TCP,
// the named-archive version check, and replies that fail or are cut short.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;

namespace {

const QByteArray kBNLSClosed = "LogonFailed\tBNLSClosed\tThe BNLS server closed the connection during the logon.";
const QByteArray kVersionCheckRefused =
    "LogonFailed\tBNLSVersionCheck\tThe BNLS server refused the version check for the product \"RATS\".";
const QByteArray kKeyRefused = "LogonFailed\tBNLSCDKey\tThe BNLS server refused the CD-key: it cannot be decoded.";

QByteArrayList bnlsTrace(const EventRecorder& trace) {
  QByteArrayList out;
  for (const QByteArray& line : trace.named("Debugger"))
    if (line.startsWith("Debugger\tBNLS In:  ")) out.append(line);
  return out;
}

struct BNLS : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};

  explicit BNLS(const Account& a = {}) {
    apply(q, a);
    q.Connect();
    events.take();
  }
  // Up to the moment the server's 0x50 arrives.
  void connectBoth(const Account& a = {}) {
    ASSERT_TRUE(play(net, events, authorization(a) + versionCheck(a).mid(0, 3)));
    net.bnls().takeWritten();
    net.bnet().takeWritten();
    events.take();
  }
};

// Each message, before it is handled: its hex dump, then the hash mode, the
// password-logon flag and the step counter as they stood.
TEST_F(BNLS, TraceShowsEachMessageAndTheHashStateBeforeIt) {
  EventRecorder trace(q, true);
  Account a;
  ASSERT_TRUE(play(net, events, fullLogon(a)));
  const QByteArrayList lines = bnlsTrace(trace);
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], "Debugger\tBNLS In:  07 00 0E 3D 2C 1B 0A\\x0D\\x0AHType=0/spass=False/cb=0");
  const QByteArray firstHash = "Debugger\tBNLS In:  17 00 0B" + QByteArray(" 70").repeated(20);
  EXPECT_EQ(lines[4], firstHash + "\\x0D\\x0AHType=1/spass=True/cb=0");
  EXPECT_TRUE(lines[5].endsWith("\\x0D\\x0AHType=1/spass=True/cb=1")) << lines[5].toStdString();
}

// TCP may cut a reply anywhere or put two in one read: each whole message is
// handled once, in order, with its own trace line.
TEST_F(BNLS, RepliesSplitOrMergedAreHandledWhole) {
  EventRecorder trace(q, true);
  Account a;
  connectBoth(a);
  net.bnet().feed(authInfo(a));
  net.bnls().takeWritten();
  const QByteArray both = versionCheckReply() + keyHashReply(a);
  for (char byte : both.left(10)) net.bnls().feed(QByteArray(1, byte));
  net.bnls().feed(both.mid(10));
  EXPECT_EQ(net.bnls().takeWritten(), keyHashRequest(a));
  EXPECT_EQ(net.bnet().takeWritten(), versionAndKeyCheck(a));
  EXPECT_EQ(bnlsTrace(trace).size(), 4);  // 0x0E, 0x0F, 0x1A, 0x01
}

// InvalidFrame says why; the first time it also ends the logon under way.
TEST_F(BNLS, ImpossibleLengthEndsTheBNLSConnection) {
  const auto why = [](const char* length) {
    return "The BNLS server sent a message 0x0B with the length " + QByteArray(length) +
           ", which no message can have; the connection was closed.";
  };
  const struct {
    const char* bytes;
    QByteArrayList events;
  } rows[] = {
      {"00 00 0B", {"InvalidFrame\t" + why("0"), "BNLSDisconnected", "LogonFailed\tUnexpectedReply\t" + why("0")}},
      {"02 00 0B", {"InvalidFrame\t" + why("2"), "BNLSDisconnected"}},
      {"00 80 0B", {"InvalidFrame\t" + why("32768"), "BNLSDisconnected"}},
  };
  for (const auto& row : rows) {
    net.bnls().raiseConnected();
    events.take();
    net.log.clear();
    net.bnls().feed(hex(row.bytes));
    EXPECT_EQ(events.lines, row.events) << row.bytes;
    EXPECT_EQ(net.log, QStringList{"bnls close"}) << row.bytes;
  }
}

// Whatever the reply to 0x0F says, the bot counts as authorized.
TEST_F(BNLS, AuthorizationIsGrantedWhateverTheAnswer) {
  Account a;
  QList<Step> steps = authorization(a);
  steps[5] = feed(Sock::BNLS, bnlsFrame(0x0F, dw(1)), "refused");
  EXPECT_TRUE(play(net, events, steps));
}

struct ArchiveCase {
  const char* archive;
  QByteArray afterFormula;
};

class Archive : public BNLS, public ::testing::WithParamInterface<ArchiveCase> {};

// The archive name is read up to its zero byte, whatever its length, and the
// formula up to its own: what follows (a signature) is not sent to BNLS.
TEST_P(Archive, VersionCheckNamesTheArchiveAndItsTime) {
  Account a;
  a.archive = GetParam().archive;
  connectBoth(a);
  net.bnls().takeWritten();
  net.bnet().feed(bnetFrame(0x50, dw(0) + dw(a.serverToken) + dw(7) + a.archiveTime + nt(a.archive) + nt(a.formula) +
                                      GetParam().afterFormula));
  EXPECT_EQ(net.bnls().takeWritten(), versionCheckRequest(a));
  EXPECT_EQ(quorvane::sessionOf(q).logon.serverToken, static_cast<qint32>(a.serverToken));
}

INSTANTIATE_TEST_SUITE_P(Names, Archive,
                         ::testing::Values(ArchiveCase{"IX86ver1.mpq", {}}, ArchiveCase{"ver-IX86-1.mpq", {}},
                                           ArchiveCase{"lockdown-IX86-07.mpq", QByteArray(128, '\x5A')},
                                           ArchiveCase{"", QByteArray("\0extra\0", 7)}));

struct ReplyCase {
  const char* name;
  QByteArray reply;
  QByteArrayList events;
};

class VersionCheckReply : public BNLS, public ::testing::WithParamInterface<ReplyCase> {};

// Only a whole successful answer to our own request asks for the key hash.
TEST_P(VersionCheckReply, FailureOrForeignAnswerSendsNothing) {
  Account a;
  connectBoth(a);
  net.bnet().feed(authInfo(a));
  net.bnls().takeWritten();
  net.bnls().feed(GetParam().reply);
  EXPECT_EQ(events.take(), GetParam().events);
  EXPECT_TRUE(net.bnls().written.isEmpty());
  EXPECT_TRUE(net.bnet().written.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, VersionCheckReply,
    ::testing::Values(
        ReplyCase{"Failed", bnlsFrame(0x1A, dw(0) + dw(0x51564331)), {"BNLSDataError\t2", kVersionCheckRefused}},
        ReplyCase{"FailedWithoutCookie", bnlsFrame(0x1A, dw(0)), {"BNLSDataError\t2", kVersionCheckRefused}},
        ReplyCase{"FailedForSomeoneElse", bnlsFrame(0x1A, dw(0) + dw(99)), {}},
        ReplyCase{"SomeoneElses", versionCheckReply(99), {}},
        ReplyCase{"InfoWithoutEnd",
                  bnlsFrame(0x1A, dw(1) + dw(2) + dw(3) + "game.exe"),
                  {"BNLSDataError\t2", kVersionCheckRefused}},
        ReplyCase{"NoCookie",
                  bnlsFrame(0x1A, dw(1) + dw(2) + dw(3) + nt("game.exe")),
                  {"BNLSDataError\t2", kVersionCheckRefused}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BNLS, FailedKeyHashIsReported) {
  Account a;
  connectBoth(a);
  net.bnet().feed(authInfo(a));
  net.bnls().feed(versionCheckReply());
  net.bnls().takeWritten();
  net.bnls().feed(bnlsFrame(0x01, dw(0) + dw(a.clientToken) + keyBlock('k')));
  EXPECT_EQ(events.take(), (QByteArrayList{"BNLSDataError\t1", kKeyRefused}));
  EXPECT_TRUE(net.bnet().written.isEmpty());
}

// A cut-short reply is handled without reading past it; where its fields
// would send garbage on, nothing is sent (and the failures the host must hear
// about are reported).
struct CutCase {
  const char* name;
  QByteArray reply;
  qsizetype shortestUsable;
  QByteArrayList eventsWhenCut;
  QByteArray failedOnce = {};  // the LogonFailed the first failure brings
};

class CutReply : public BNLS, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutReply, SendsNothingOn) {
  Account a;
  connectBoth(a);
  quorvane::sessionOf(q).logon.hashMode = 1;
  const QByteArray& full = GetParam().reply;
  for (qsizetype n = 3; n < GetParam().shortestUsable; ++n) {
    QByteArray cut = full.left(n);
    cut[0] = char(n);
    cut[1] = 0;
    net.bnls().feed(cut);
    QByteArrayList expected = GetParam().eventsWhenCut;
    if (n == 3 && !GetParam().failedOnce.isEmpty()) expected += GetParam().failedOnce;
    EXPECT_EQ(events.take(), expected) << "cut to " << n;
    EXPECT_TRUE(net.bnls().takeWritten().isEmpty()) << "cut to " << n;
    EXPECT_TRUE(net.bnet().takeWritten().isEmpty()) << "cut to " << n;
  }
  net.bnls().feed(full.left(GetParam().shortestUsable).replace(0, 2, w(quint16(GetParam().shortestUsable))));
  EXPECT_FALSE(net.bnls().written.isEmpty() && net.bnet().written.isEmpty()) << "the shortest usable reply acts";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CutReply,
    ::testing::Values(CutCase{"Authorize", authorizeReply(Account{}), 7, {}},
                      CutCase{"VersionCheck",
                              versionCheckReply(),
                              versionCheckReply().size() - 4,
                              {"BNLSDataError\t2"},
                              kVersionCheckRefused},
                      CutCase{"KeyHash", keyHashReply(Account{}), 47, {"BNLSDataError\t1"}, kKeyRefused},
                      CutCase{"KeyHashes",
                              keyHashReply([] {
                                Account a;
                                a.product = "PX2D";
                                return a;
                              }()),
                              93,
                              {"BNLSDataError\t1"},
                              kKeyRefused},
                      CutCase{"Hash", hashReply(hashOf('h')), 23, {}},
                      CutCase{"LogonChallenge", bnlsFrame(0x02, QByteArray(32, 'A')), 35, {}},
                      CutCase{"LogonProof", bnlsFrame(0x03, QByteArray(20, 'M')), 23, {}},
                      CutCase{"AccountCreation", bnlsFrame(0x04, QByteArray(64, 'V')), 67, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BNLS, CutNLSRevisionReplyCountsAsRefused) {
  net.bnls().raiseConnected();
  events.take();
  net.bnls().feed(hex("04 00 0D 00"));
  EXPECT_EQ(events.take(), QByteArrayList{"BNLSDataError\t3"});
}

}  // namespace
