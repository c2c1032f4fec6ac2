// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/runner_protocol.h"

#include "scripting/frames.h"
#include "scripting/overloaded.h"

namespace scripting::protocol {

namespace {

// The field order must match readUser. A user takes at least three text lengths and two integers,
// 20 bytes, the minimum the snapshot decoder checks.
void writeUser(FrameWriter& out, const ChannelUser& user) {
  out.text(user.name).text(user.product).i32(user.flags).i32(user.ping).text(user.description);
}

// Reads in writeUser's order. If the frame runs short, the remaining fields come out empty or zero
// and the reader is marked bad, which whole() turns into no message.
ChannelUser readUser(FrameReader& in) {
  ChannelUser user;
  user.name = in.text();
  user.product = in.text();
  user.flags = in.i32();
  user.ping = in.i32();
  user.description = in.text();
  return user;
}

// Five texts, then two integers; kFriendBytes counts exactly these with every text empty.
void writeFriend(FrameWriter& out, const Friend& f) {
  out.text(f.account).text(f.location).text(f.status).text(f.product).text(f.locationName);
  out.i32(f.locationId).i32(f.statusBits);
}

// Mirrors writeFriend field for field.
Friend readFriend(FrameReader& in) {
  Friend f;
  f.account = in.text();
  f.location = in.text();
  f.status = in.text();
  f.product = in.text();
  f.locationName = in.text();
  f.locationId = in.i32();
  f.statusBits = in.i32();
  return f;
}

// Four texts and two integers interleaved; kMemberBytes, 4 * 4 + 2 * 4 = 24, is this record with
// empty texts.
void writeMember(FrameWriter& out, const ClanMember& m) {
  out.text(m.name).i32(m.rank).text(m.rankWord).i32(m.status).text(m.statusWord).text(m.location);
}

ClanMember readMember(FrameReader& in) {
  ClanMember m;
  m.name = in.text();
  m.rank = in.i32();
  m.rankWord = in.text();
  m.status = in.i32();
  m.statusWord = in.text();
  m.location = in.text();
  return m;
}

// The smallest a friend and a member take in a frame: their texts' lengths and numbers.
constexpr qsizetype kFriendBytes = 5 * 4 + 2 * 4;
// The friend minimum works out to 5 * 4 + 2 * 4 = 28 bytes.
constexpr qsizetype kMemberBytes = 4 * 4 + 2 * 4;

// The kinds' numbers are the variants' indexes, plus one.
template <typename Variant>
FrameWriter start(const Variant& message) {
  // The first byte is the kind. For ToRunner, Load is 1 and Seed is 6; for FromRunner, Message is
  // 1 and FriendsAndClanCall is 13. Reordering a variant's alternatives renumbers the kinds, so
  // the decode switches must follow.
  FrameWriter out;
  out.u8(quint8(message.index() + 1));
  return out;
}

}  // namespace

// Each alternative writes its fields in the order decodeToRunner reads them back.
QByteArray encode(const ToRunner& message) {
  FrameWriter out = start(message);
  std::visit(Overloaded{
                 [&](const Load& m) { out.i32(m.limitMs).text(m.storageFile).texts(m.files); },
                 [&](const Snapshot& m) {
                   // Each list is preceded by its count as an i32, which the decoder bounds before
                   // reading.
                   out.i32(m.bot).text(m.state.name).text(m.state.channel).i32(qint32(m.state.users.size()));
                   for (const ChannelUser& user : m.state.users) writeUser(out, user);
                   const BotState& st = m.state;
                   out.i32(qint32(st.friends.size()));
                   for (const Friend& f : st.friends) writeFriend(out, f);
                   out.text(st.clanTag).i32(st.clanRank).text(st.clanRankWord).text(st.clanMotd);
                   out.i32(qint32(st.clanMembers.size()));
                   for (const ClanMember& member : st.clanMembers) writeMember(out, member);
                 },
                 [&](const Event& m) {
                   const BotEvent& e = m.event;
                   // Each optional field is a flag byte, 1 or 0, followed by the value only when
                   // the flag is 1.
                   out.i32(e.bot).text(e.name).u8(e.user ? 1 : 0);
                   if (e.user) writeUser(out, *e.user);
                   out.u8(e.text ? 1 : 0);
                   if (e.text) out.text(*e.text);
                   out.texts(e.args).u8(e.friendEntry ? 1 : 0);
                   if (e.friendEntry) writeFriend(out, *e.friendEntry);
                   out.u8(e.member ? 1 : 0);
                   if (e.member) writeMember(out, *e.member);
                   out.i32(qint32(e.numbers.size()));
                   for (const qint32 n : e.numbers) out.i32(n);
                 },
                 [&](const RunCommand& m) {
                   out.i64(m.request).i32(m.bot).text(m.name);
                   writeUser(out, m.asker);
                   out.text(m.args);
                 },
                 [&](const Ping& m) { out.i64(m.serial); },
                 [&](const Seed& m) { out.text(m.script).text(m.key).text(m.value); },
             },
             message);
  // The body with its 4-byte length in front.
  return out.frame();
}

QByteArray encode(const FromRunner& message) {
  FrameWriter out = start(message);
  std::visit(Overloaded{
                 [&](const Message& m) {
                   const ScriptMessage& s = m.message;
                   // The kind is written as one byte, 1 for Problem and 0 for Print; the decoder
                   // rejects any other value.
                   out.u8(s.kind == ScriptMessage::Kind::Problem ? 1 : 0).i32(s.bot).text(s.script).text(s.text);
                 },
                 [&](const Say& m) { out.i32(m.bot).text(m.line); },
                 [&](const Whisper& m) { out.i32(m.bot).text(m.name).text(m.line); },
                 [&](const Command& m) { out.i32(m.bot).text(m.line); },
                 [&](const Removal& m) { out.i32(m.bot).u8(m.ban ? 1 : 0).text(m.name).text(m.reason); },
                 [&](const State& m) {
                   // The running scripts as a text list, then the command count and each command's
                   // name, rank and help.
                   out.texts(m.running).i32(qint32(m.commands.size()));
                   for (const ScriptCommand& c : m.commands) out.text(c.name).i32(c.rank).text(c.help);
                 },
                 [&](const Loading& m) { out.i32(m.index); },
                 [&](const Loaded& m) { out.i32(m.count); },
                 [&](const Answer& m) { out.i64(m.request).text(m.text); },
                 [&](const Pong& m) { out.i64(m.serial); },
                 [&](const ValueChanged& m) {
                   // The flag byte tells a removal (0, no text follows) from a value that is set,
                   // even an empty one.
                   out.text(m.script).text(m.key).u8(m.value ? 1 : 0);
                   if (m.value) out.text(*m.value);
                 },
                 [&](const StorageFailed& m) { out.text(m.error); },
                 [&](const FriendsAndClanCall& m) {
                   // The action is written as its enum byte; the decoder rejects values above
                   // kLastAction.
                   out.i32(m.bot).u8(quint8(m.action)).text(m.subject).i32(m.number).u8(m.accept ? 1 : 0);
                 },
             },
             message);
  return out.frame();
}

namespace {

// A count of records that each take at least minBytes: never more than the frame could hold.
bool plausibleCount(qint32 n, const QByteArray& body, qsizetype minBytes) {
  // Bounded by the whole body, not what is left. This is a loose cap that stops a forged count
  // from driving a long loop: a 100-byte body allows at most 5 users at 20 bytes each. Negative
  // counts fail.
  return n >= 0 && n <= body.size() / minBytes;
}

template <typename T>
std::optional<T> whole(FrameReader& in, T value) {
  // Gives the message only if every read was whole and no byte is left over; a short frame or
  // trailing bytes give none.
  return in.ok() ? std::optional<T>(std::move(value)) : std::nullopt;
}

}  // namespace

std::optional<ToRunner> decodeToRunner(const QByteArray& body) {
  FrameReader in(body);
  // An empty body reads kind 0 and falls to default.
  switch (in.u8()) {
    case 1: {
      Load m;
      m.limitMs = in.i32();
      m.storageFile = in.text();
      m.files = in.texts();
      return whole<ToRunner>(in, m);
    }
    case 2: {
      Snapshot m;
      m.bot = in.i32();
      m.state.name = in.text();
      m.state.channel = in.text();
      const qint32 n = in.i32();
      if (!plausibleCount(n, body, 20)) return std::nullopt;
      // Users go through put, which replaces a user of the same name, so the decoded list can be
      // shorter than n.
      for (qint32 i = 0; i < n; ++i) m.state.put(readUser(in));
      const qint32 friends = in.i32();
      if (!plausibleCount(friends, body, kFriendBytes)) return std::nullopt;
      // Friends are pushed in order with duplicates kept, since a friend's index is its entry.
      for (qint32 i = 0; i < friends; ++i) m.state.friends.push_back(readFriend(in));
      m.state.clanTag = in.text();
      m.state.clanRank = in.i32();
      m.state.clanRankWord = in.text();
      m.state.clanMotd = in.text();
      const qint32 members = in.i32();
      if (!plausibleCount(members, body, kMemberBytes)) return std::nullopt;
      // Members go through putMember, the state's by-name store, rather than being pushed
      // directly.
      for (qint32 i = 0; i < members; ++i) m.state.putMember(readMember(in));
      return whole<ToRunner>(in, m);
    }
    case 3: {
      Event m;
      m.event.bot = in.i32();
      m.event.name = in.text();
      // Any nonzero flag byte counts as present.
      if (in.u8()) m.event.user = readUser(in);
      if (in.u8()) m.event.text = in.text();
      m.event.args = in.texts();
      if (in.u8()) m.event.friendEntry = readFriend(in);
      if (in.u8()) m.event.member = readMember(in);
      const qint32 n = in.i32();
      // Each number takes 4 bytes, so the count is bounded by body size / 4.
      if (!plausibleCount(n, body, 4)) return std::nullopt;
      for (qint32 i = 0; i < n; ++i) m.event.numbers.append(in.i32());
      return whole<ToRunner>(in, m);
    }
    case 4: {
      RunCommand m;
      m.request = in.i64();
      m.bot = in.i32();
      m.name = in.text();
      m.asker = readUser(in);
      m.args = in.text();
      return whole<ToRunner>(in, m);
    }
    // The serial is read while the argument is built, before whole() checks the reader.
    case 5: return whole<ToRunner>(in, Ping{in.i64()});
    case 6: {
      Seed m;
      m.script = in.text();
      m.key = in.text();
      m.value = in.text();
      return whole<ToRunner>(in, m);
    }
    default: return std::nullopt;
  }
}

std::optional<FromRunner> decodeFromRunner(const QByteArray& body) {
  FrameReader in(body);
  switch (in.u8()) {
    case 1: {
      Message m;
      const quint8 kind = in.u8();
      // The kind byte is checked before the rest is read; values above 1 reject the message.
      if (kind > 1) return std::nullopt;
      m.message.kind = kind ? ScriptMessage::Kind::Problem : ScriptMessage::Kind::Print;
      m.message.bot = in.i32();
      m.message.script = in.text();
      m.message.text = in.text();
      return whole<FromRunner>(in, m);
    }
    case 2: {
      Say m;
      m.bot = in.i32();
      m.line = in.text();
      return whole<FromRunner>(in, m);
    }
    case 3: {
      Whisper m;
      m.bot = in.i32();
      m.name = in.text();
      m.line = in.text();
      return whole<FromRunner>(in, m);
    }
    case 4: {
      Command m;
      m.bot = in.i32();
      m.line = in.text();
      return whole<FromRunner>(in, m);
    }
    case 5: {
      Removal m;
      m.bot = in.i32();
      m.ban = in.u8() != 0;
      m.name = in.text();
      m.reason = in.text();
      return whole<FromRunner>(in, m);
    }
    case 6: {
      State m;
      m.running = in.texts();
      const qint32 n = in.i32();
      // 12 bytes is a command with both texts empty: two lengths and the rank.
      if (!plausibleCount(n, body, 12)) return std::nullopt;
      for (qint32 i = 0; i < n; ++i) {
        ScriptCommand c;
        c.name = in.text();
        c.rank = in.i32();
        c.help = in.text();
        m.commands.push_back(std::move(c));
      }
      return whole<FromRunner>(in, m);
    }
    case 7: return whole<FromRunner>(in, Loading{in.i32()});
    case 8: return whole<FromRunner>(in, Loaded{in.i32()});
    case 9: {
      Answer m;
      m.request = in.i64();
      m.text = in.text();
      return whole<FromRunner>(in, m);
    }
    case 10: return whole<FromRunner>(in, Pong{in.i64()});
    case 11: {
      ValueChanged m;
      m.script = in.text();
      m.key = in.text();
      // A zero flag leaves value empty, meaning the key was removed.
      if (in.u8()) m.value = in.text();
      return whole<FromRunner>(in, m);
    }
    case 12: return whole<FromRunner>(in, StorageFailed{in.text()});
    case 13: {
      FriendsAndClanCall m;
      m.bot = in.i32();
      const quint8 action = in.u8();
      // Out-of-range bytes are rejected before the cast, so action holds only a named Action.
      if (action > FriendsAndClanCall::kLastAction) return std::nullopt;
      m.action = FriendsAndClanCall::Action(action);
      m.subject = in.text();
      m.number = in.i32();
      m.accept = in.u8() != 0;
      return whole<FromRunner>(in, m);
    }
    // Kind 0 and unknown kinds give none.
    default: return std::nullopt;
  }
}

}  // namespace scripting::protocol
