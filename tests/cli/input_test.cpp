// SPDX-License-Identifier: GPL-3.0-or-later
#include "input_line.h"
#include "kit/conversation.h"
#include "kit/fake_socket.h"
#include "kit/printers.h"
#include "kit/wait.h"
#include "logon_watch.h"
#include "stdin_reader.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <unistd.h>

using namespace cli;

namespace {

// Only /profile with exactly one name and /friendlist or /clanlist with no argument are handled
// locally, matched case-insensitively; a leading space, a longer word or an extra argument makes
// the line an ordinary chat line sent as typed.
TEST(InputLine, ProfileIsLocalEverythingElseIsSent) {
  const std::pair<QByteArray, InputCommand> cases[] = {
      {"hello", {InputCommand::Send, "hello"}},
      {"/join Op Bob", {InputCommand::Send, "/join Op Bob"}},
      {"/profile bob", {InputCommand::Profile, "bob"}},
      {"/PROFILE  bob ", {InputCommand::Profile, "bob"}},
      {"/profile", {InputCommand::ProfileUsage, ""}},
      {"/profile   ", {InputCommand::ProfileUsage, ""}},
      {"/profile bob alice", {InputCommand::ProfileUsage, ""}},
      {"/profiles bob", {InputCommand::Send, "/profiles bob"}},
      {" /profile bob", {InputCommand::Send, " /profile bob"}},
      {"/friendlist", {InputCommand::Friends, ""}},
      {"/FriendList", {InputCommand::Friends, ""}},
      {"/friendlist bob", {InputCommand::Send, "/friendlist bob"}},
      {"/f list", {InputCommand::Send, "/f list"}},
      {"/clanlist", {InputCommand::Clan, ""}},
      {"", {}},
  };
  // Empty input must parse to a default InputCommand.
  for (const auto& [line, command] : cases) EXPECT_EQ(parseInputLine(line), command) << line.toStdString();
}

TEST(InputLine, LinesReachTheServer) {
  // The fake network lets the test read back every byte Quorvane writes without a real server.
  kit::FakeNet net;
  Quorvane q(net.factory());
  net.bnet().raiseConnected();
  // Clears the logon's opening bytes so each later comparison sees only what one command sent.
  net.bnet().takeWritten();  // the logon's opening
  EXPECT_EQ(runInputCommand(q, parseInputLine("/me waves")), "");
  EXPECT_EQ(net.bnet().takeWritten(), kit::bnetFrame(0x0E, kit::nt("/me waves")));
  EXPECT_EQ(runInputCommand(q, parseInputLine("/profile Some_One")), "");
  const QByteArray sent = net.bnet().takeWritten();
  // The request id is chosen by Quorvane, so it is read back from offset 12: a 4-byte frame header
  // plus two DWORDs.
  const qint32 requestId = q.GetDWORD(sent.mid(12, 4));
  // One account and three profile keys, each key NUL-terminated.
  EXPECT_EQ(sent, kit::bnetFrame(0x26, kit::dw(1) + kit::dw(3) + kit::dw(requestId) + kit::nt("Some_One") +
                                           kit::nt("profile\\sex") + kit::nt("profile\\location") +
                                           kit::nt("profile\\description")));
  EXPECT_EQ(runInputCommand(q, parseInputLine("/friendlist")), "");
  EXPECT_EQ(net.bnet().takeWritten(), kit::bnetFrame(0x65));
  EXPECT_EQ(runInputCommand(q, parseInputLine("/clanlist")), "");
  // /clanlist sends two frames in order, 0x7D then 0x7C.
  EXPECT_EQ(net.bnet().takeWritten(), kit::bnetFrame(0x7D, kit::dw(1)) + kit::bnetFrame(0x7C, kit::dw(2)));
  // A usage error returns text for the user and writes nothing, checked below by the empty
  // `written` buffer.
  EXPECT_EQ(runInputCommand(q, parseInputLine("/profile")), "usage: /profile NAME");
  EXPECT_EQ(runInputCommand(q, parseInputLine("")), "");
  EXPECT_TRUE(net.bnet().written.isEmpty());
}

using State = LogonWatch::State;

// One recorded event: its name and the arguments LogonWatch receives.
struct Event {
  QByteArray name;
  QVariantList args;
};

// Only LogonFailed ends a logon; the event that told why (right before it)
// is the reason given, and the events that tell of trouble on the way (a
// missing account about to be created) end nothing.
TEST(LogonWatch, OutcomeOfAnEventSequence) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    State state;
    QByteArray reason;
  };
  const Event bnet{"BnetConnected", {}};
  const Event logon{"LoggedOnAs", {QByteArray("bob"), QByteArray("bob"), QByteArray("RATS")}};
  auto failed = [](const char* reason) {
    return Event{"LogonFailed", {QByteArray(reason), QByteArray("What happened.")}};
  };
  // The reason is the telling event's name and arguments joined by tabs, for example
  // "BNLSError\t10061\trefused", with a bool shown as False; when no event told why, the
  // LogonFailed detail text is used; after the first ending, later events change nothing.
  const Case cases[] = {
      {"plain logon",
       {{"BNLSConnecting", {}},
        {"BNLSAuthEvent", {true}},
        bnet,
        {"VersionCheck", {0}},
        {"LogonEvent", {3}},
        {"LogonEvent", {4}},
        {"LogonEvent", {2}},
        {"BNLSDataError", {3}},
        logon},
       State::LoggedOn,
       ""},
      {"account created on the way",
       {bnet, {"LogonEvent", {0}}, {"LogonEvent", {3}}, {"LogonEvent", {4}}, {"LogonEvent", {2}}, logon},
       State::LoggedOn,
       ""},
      {"still going", {bnet, {"LogonEvent", {2}}, {"PasswordChange", {true}}}, State::LoggingOn, ""},
      {"told but not failed yet", {{"BNLSError", {qint16(10061), QByteArray("refused")}}}, State::LoggingOn, ""},
      {"BNLS refused",
       {{"BNLSError", {qint16(10061), QByteArray("refused")}}, failed("BNLSClosed")},
       State::Failed,
       "BNLSError\t10061\trefused"},
      {"BNLS gone", {{"BNLSDisconnected", {}}, failed("BNLSClosed")}, State::Failed, "BNLSDisconnected"},
      {"Battle.net refused",
       {{"BnetError", {qint16(10061), QByteArray("x")}}, failed("SocketError")},
       State::Failed,
       "BnetError\t10061\tx"},
      {"Battle.net gone", {bnet, {"BnetDisconnected", {}}, failed("ServerClosed")}, State::Failed, "BnetDisconnected"},
      {"version", {bnet, {"VersionCheck", {2}}, failed("CDKeyInvalid")}, State::Failed, "VersionCheck\t2"},
      {"CD-key hash", {{"BNLSDataError", {1}}, failed("BNLSCDKey")}, State::Failed, "BNLSDataError\t1"},
      {"version hash", {{"BNLSDataError", {2}}, failed("BNLSVersionCheck")}, State::Failed, "BNLSDataError\t2"},
      {"bad password", {{"LogonEvent", {1}}, failed("WrongPassword")}, State::Failed, "LogonEvent\t1"},
      {"no account",
       {{"LogonEvent", {3}}, {"LogonEvent", {4}}, {"LogonEvent", {0}}, failed("AccountMissing")},
       State::Failed,
       "LogonEvent\t0"},
      {"password change",
       {{"PasswordChange", {false}}, failed("PasswordChangeRefused")},
       State::Failed,
       "PasswordChange\tFalse"},
      {"realm",
       {{"RealmError", {qint16(1), QByteArray("r")}}, failed("RealmClosed")},
       State::Failed,
       "RealmError\t1\tr"},
      {"no telling event",
       {bnet, {"LogonEvent", {0}}, {"LogonEvent", {3}}, failed("AccountCreationFailed")},
       State::Failed,
       "What happened."},
      {"time-out", {bnet, failed("Timeout")}, State::Failed, "What happened."},
      {"lost after logon", {logon, {"BnetDisconnected", {}}}, State::Lost, "BnetDisconnected"},
      {"socket error after logon",
       {logon, {"BnetError", {qint16(10054), QByteArray("reset")}}},
       State::Lost,
       "BnetError\t10054\treset"},
      {"BNLS and realm after logon do not matter",
       {logon, {"BNLSDisconnected", {}}, {"RealmDisconnected", {}}, {"LogonEvent", {1}}},
       State::LoggedOn,
       ""},
      {"first ending counts",
       {{"VersionCheck", {1}}, failed("VersionInvalid"), {"BnetDisconnected", {}}, logon},
       State::Failed,
       "VersionCheck\t1"},
  };
  // A fresh watch per case, so no state carries over between sequences.
  for (const Case& c : cases) {
    LogonWatch watch;
    for (const Event& e : c.events) watch.onEvent(e.name, e.args);
    EXPECT_EQ(watch.state(), c.state) << c.what;
    EXPECT_EQ(watch.reason(), c.reason) << c.what;
  }
}

// During the logon the component says how it ended; a quiet close matters after it.
TEST(LogonWatch, QuietCloseEndsTheConnectionAfterTheLogon) {
  // Before LoggedOnAs a quiet close leaves the state at LoggingOn; after it the same close gives
  // Lost.
  LogonWatch before;
  before.onEvent("BnetConnected", {});
  EXPECT_TRUE(before.bnetConnected());
  before.onClosedQuietly();
  EXPECT_EQ(before.state(), State::LoggingOn);
  LogonWatch after;
  after.onEvent("LoggedOnAs", {});
  after.onClosedQuietly();
  EXPECT_EQ(after.state(), State::Lost);
}

// Owns both ends of a pipe and closes whichever are still open on destruction.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void write(const QByteArray& b) { ASSERT_EQ(::write(fds[1], b.constData(), b.size()), b.size()); }
  void closeWriter() {
    ::close(fds[1]);
    // Marking the end as closed keeps the destructor from closing it a second time.
    fds[1] = -1;
  }
};

TEST(StdinReader, LinesAsTheyArriveThenTheEnd) {
  Pipe pipe;
  StdinReader reader(pipe.fds[0]);
  QByteArrayList lines;
  bool ended = false;
  QObject::connect(&reader, &StdinReader::lineRead, [&](const QByteArray& l) { lines.append(l); });
  QObject::connect(&reader, &StdinReader::finished, [&] { ended = true; });

  // "one\r\n" is a whole line and "tw" a partial one; waiting for exactly one line shows the
  // partial is held until its newline arrives.
  pipe.write("one\r\ntw");
  ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
  // These 16 bytes complete "two", add an empty line, a line holding a NUL and a 0xFF byte, and
  // "last\r" with no newline; after the writer closes, that final piece is still delivered and the
  // trailing \r is dropped, as with "one".
  pipe.write(QByteArray("o\n\nthr\0ee\xFF\nlast\r", 16));
  pipe.closeWriter();
  ASSERT_TRUE(waitUntil([&] { return ended; }));
  EXPECT_EQ(lines, (QByteArrayList{"one", "two", "", QByteArray("thr\0ee\xFF", 7), "last"}));
}

TEST(StdinReader, ClosedInputEndsAtOnce) {
  // Both ends are closed before the reader is made, so it is handed a closed descriptor and must
  // report the end exactly once.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  StdinReader reader(fds[0]);
  QSignalSpy ended(&reader, &StdinReader::finished);
  ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }));
}

}  // namespace
