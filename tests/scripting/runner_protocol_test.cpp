// SPDX-License-Identifier: GPL-3.0-or-later
// The frames between a script host and its runner: every message read back as
// it was written, whole or fed a byte at a time; cut or hostile frames read as
// nothing, never past their end; and a runner that misbehaves is ended, told
// once, and the host goes on.

#include "scripted_bots.h"

#include "scripting/frames.h"
#include "scripting/runner_protocol.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace scripting;
using namespace scripting_test;

namespace {

// A user whose text ends in a two-byte UTF-8 sequence, so text that is not plain ASCII goes
// through every round trip below.
const ChannelUser kUser{"Zeal", "STAR", 0x12, 42, QString::fromUtf8("Starcraft (0 wins). caf\xc3\xa9")};
const Friend kFriend{"Roamer", "in chat", "mutual, away", "W3XP", "Lobby", 2, 5};
const ClanMember kMember{"Wanderer", 1, "peon", 1, "online", "Lobby"};

// One of each message the host sends, with optional parts both present and absent: a full snapshot
// and an empty one, a talk event with user and text, events carrying only words, and events
// carrying a friend or a clan member with their numbers.
std::vector<protocol::ToRunner> toRunner() {
  BotState state;
  state.name = "Warden";
  state.channel = "Keep";
  state.put(kUser);
  state.friends = {kFriend, {"Quiet", "offline", "", "", "", 0, 0}};
  state.clanTag = "SwZ";
  state.clanRank = 3;
  state.clanRankWord = "shaman";
  state.clanMotd = "war tonight";
  state.putMember(kMember);
  BotEvent friendMoved{1, "friend", std::nullopt, std::nullopt, {"moved"}};
  friendMoved.friendEntry = kFriend;
  friendMoved.numbers = {0, 2};
  BotEvent memberUpdate{1, "clanMember", std::nullopt, std::nullopt, {"update"}};
  memberUpdate.member = kMember;
  memberUpdate.numbers = {-1, 0};
  return {protocol::Load{250, "/tmp/users.db", {"a.js", "b.js"}},
          protocol::Snapshot{3, state},
          protocol::Snapshot{4, {}},
          protocol::Event{{1, "talk", kUser, QString("hi\nthere"), {}}},
          protocol::Event{{1, "logonFailed", std::nullopt, std::nullopt, {"Timeout", ""}}},
          protocol::Event{friendMoved},
          protocol::Event{memberUpdate},
          protocol::RunCommand{7, 1, "roll", kUser, "2d6"},
          protocol::Ping{99},
          protocol::Seed{"seen.js", "k", "\"v\""}};
}

// One of each message the runner sends, with a value change both carrying a value and carrying
// none, and both clan call actions with their differing fields filled.
std::vector<protocol::FromRunner> fromRunner() {
  return {protocol::Message{{ScriptMessage::Kind::Problem, 2, "dice.js", "dice.js:1: x"}},
          protocol::Say{1, "hello"},
          protocol::Whisper{1, "Zeal", "psst"},
          protocol::Command{1, "/join Elsewhere"},
          protocol::Removal{1, true, "Pest", "spam"},
          protocol::State{{"a.js"}, {{"roll", 0, "rolls a die"}, {"seen", 1, ""}}},
          protocol::Loading{1},
          protocol::Loaded{2},
          protocol::Answer{7, "one\ntwo"},
          protocol::Pong{99},
          protocol::ValueChanged{"seen.js", "k", QString("\"v\"")},
          protocol::ValueChanged{"seen.js", "k", std::nullopt},
          protocol::StorageFailed{"Users database x: not a database"},
          protocol::FriendsAndClanCall{1, protocol::FriendsAndClanCall::Action::SetClanMotd, "war tonight", 0, false},
          protocol::FriendsAndClanCall{1, protocol::FriendsAndClanCall::Action::AnswerClanInvitation, "", 7, true}};
}

// Each message's frame, its body read back and written again, byte for byte;
// every shorter cut of the body reads as nothing.
template <typename Message, typename Decode>
void roundTrips(const std::vector<Message>& messages, Decode decode) {
  // Every frame is appended here back to back, so the splitter below meets them as one stream.
  QByteArray stream;
  for (const Message& message : messages) {
    const QByteArray frame = protocol::encode(message);
    stream += frame;
    // The first four bytes of a frame are its length, and the decoders take only what follows.
    const QByteArray body = frame.mid(4);
    const auto read = decode(body);
    ASSERT_TRUE(read) << message.index();
    // Written again, the decoded message must give the same bytes, so no field is lost or altered
    // on the way.
    EXPECT_EQ(protocol::encode(*read), frame) << message.index();
    // Every shorter prefix must fail, the empty one included, so a decoder never accepts a body
    // that was cut short.
    for (qsizetype n = 0; n < body.size(); ++n)
      EXPECT_FALSE(decode(body.left(n))) << message.index() << " cut at " << n;
    // One byte too many must fail as well, so a decoder has to use up its body exactly.
    EXPECT_FALSE(decode(body + '\0')) << "trailing bytes: " << message.index();
  }
  // Fed a byte at a time, the same frames come out.
  FrameSplitter splitter;
  qsizetype frames = 0;
  // One byte per feed makes the splitter hold half-read lengths and bodies across calls before it
  // can yield a frame.
  for (const char byte : stream) {
    splitter.feed(QByteArray(1, byte));
    while (auto frame = splitter.next()) {
      ASSERT_TRUE(decode(*frame));
      ++frames;
    }
  }
  // The count must match the messages, so no frame is lost, repeated or merged with the next.
  EXPECT_EQ(frames, qsizetype(messages.size()));
}

TEST(RunnerProtocol, EveryMessageReadsBackAsWrittenAndNoCutOneReads) {
  roundTrips(toRunner(), protocol::decodeToRunner);
  roundTrips(fromRunner(), protocol::decodeFromRunner);
}

// Each body below begins with a kind byte; counts and lengths that promise far more than the bytes
// that follow must be refused, not trusted.
TEST(RunnerProtocol, HostileFramesReadAsNothing) {
  // Writes a number as four big-endian bytes, the form the frames use for lengths and counts.
  const auto be32 = [](quint32 n) {
    const char bytes[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(bytes, 4);
  };
  const std::pair<const char*, QByteArray> cases[] = {
      {"empty", {}},
      {"unknown kind", QByteArray(1, char(0)) + be32(1)},
      {"kind past the last", QByteArray(1, char(14))},
      {"friends or clan call past the last",
       QByteArray(1, char(13)) + be32(1) + QByteArray(1, char(8)) + be32(0) + be32(0) + QByteArray(1, char(0))},
      {"text longer than the frame", QByteArray(1, char(2)) + be32(1) + be32(0xFFFFFFFF)},
      {"list of four billion texts", QByteArray(1, char(6)) + be32(0xFFFFFFFF)},
      {"command list of two billion", QByteArray(1, char(6)) + be32(0) + be32(0x7FFFFFFF)},
      {"negative command count", QByteArray(1, char(6)) + be32(0) + be32(0xFFFFFFFF)},
      {"message kind beyond problem", QByteArray(1, char(1)) + QByteArray(1, char(7)) + be32(0) + be32(0) + be32(0)},
  };
  // Each case must decode to nothing, not to a partial message.
  for (const auto& [what, body] : cases) EXPECT_FALSE(protocol::decodeFromRunner(body)) << what;
  // Host-bound bodies that claim two billion users, friends or numbers, followed by nothing.
  EXPECT_FALSE(protocol::decodeToRunner(QByteArray(1, char(2)) + be32(1) + be32(0) + be32(0) + be32(0x7FFFFFFF)))
      << "a snapshot of two billion users";
  EXPECT_FALSE(
      protocol::decodeToRunner(QByteArray(1, char(2)) + be32(1) + be32(0) + be32(0) + be32(0) + be32(0x7FFFFFFF)))
      << "a snapshot of two billion friends";
  EXPECT_FALSE(protocol::decodeToRunner(QByteArray(1, char(3)) + be32(1) + be32(0) + QByteArray(2, char(0)) + be32(0) +
                                        QByteArray(2, char(0)) + be32(0x7FFFFFFF)))
      << "an event of two billion numbers";

  // A length one past the largest frame is refused on the length alone: only one body byte
  // follows, yet the splitter reports itself broken instead of waiting for more.
  FrameSplitter splitter;
  splitter.feed(be32(FrameSplitter::kMaxFrame + 1) + "x");
  EXPECT_FALSE(splitter.next());
  EXPECT_TRUE(splitter.broken());
}

// A runner that writes garbage, one that never answers, one that cannot be
// started: each is told once, as the runner's problem, and the bots stay.
TEST(RunnerProtocol, ARunnerThatMisbehavesIsEndedAndTold) {
  ScriptedBots bots;
  bots.addBot(1, "Alpha", "Room");
  // Writes a shell script and makes it executable by its owner, so it can stand as the runner.
  const auto program = [&](const char* name, const QByteArray& body) {
    const QString path = bots.write(name, "#!/bin/sh\n" + body);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  };
  // Each runner paired with the start of the one problem it must cause; the garbage and silent
  // ones keep reading their input and never exit by themselves.
  const std::pair<QString, QString> cases[] = {
      {program("garbage.sh", "printf '\\377\\377\\377\\377'; exec cat > /dev/null\n"),
       "Scripts: the script runner sent a message that cannot be read; the scripts start again in 1 s"},
      {program("silent.sh", "exec cat > /dev/null\n"), "Scripts: the script runner stopped answering for "},
      {program("exits.sh", "exit 3\n"),
       "Scripts: the script runner ended (exit code 3); the scripts start again in 1 s"},
      {bots.dir.filePath("missing-runner"), "Scripts: the script runner cannot be started: "},
  };
  for (const auto& [runner, told] : cases) {
    scripting::ScriptHost::Options options;
    options.runner = runner;
    // One second without an answer counts as a stall, so the silent runner is caught well within
    // the wait.
    options.stallMs = 1000;
    bots.startHost(options);
    bots.messages.clear();
    // The script's own line must never be heard; only the runner's problem is.
    bots.host->load({bots.write("any.js", "print('never heard');\n")});
    ASSERT_TRUE(waitUntil([&] { return !bots.problems().isEmpty(); }, 20000)) << runner.toStdString();
    EXPECT_TRUE(bots.problems().first().startsWith(told)) << bots.problems().first().toStdString();
    // Told exactly once, however the runner fails.
    EXPECT_EQ(bots.problems().size(), 1);
    // After the failure no script is counted as running.
    EXPECT_TRUE(bots.host->running().isEmpty());
    // The bot stays connected whatever the runner did.
    EXPECT_TRUE(bots.bots[1].component->Connected());
  }
}

}  // namespace
