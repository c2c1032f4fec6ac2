// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/runner_protocol.h"

#include "scripting/frames.h"
#include "scripting/overloaded.h"

namespace scripting::protocol {

namespace {

void writeUser(FrameWriter& out, const ChannelUser& user) {
  out.text(user.name).text(user.product).i32(user.flags).i32(user.ping).text(user.description);
}

ChannelUser readUser(FrameReader& in) {
  ChannelUser user;
  user.name = in.text();
  user.product = in.text();
  user.flags = in.i32();
  user.ping = in.i32();
  user.description = in.text();
  return user;
}

// The kinds' numbers are the variants' indexes, plus one.
template <typename Variant>
FrameWriter start(const Variant& message) {
  FrameWriter out;
  out.u8(quint8(message.index() + 1));
  return out;
}

}  // namespace

QByteArray encode(const ToRunner& message) {
  FrameWriter out = start(message);
  std::visit(Overloaded{
                 [&](const Load& m) { out.i32(m.limitMs).text(m.storageFile).texts(m.files); },
                 [&](const Snapshot& m) {
                   out.i32(m.bot).text(m.state.name).text(m.state.channel).i32(qint32(m.state.users.size()));
                   for (const ChannelUser& user : m.state.users) writeUser(out, user);
                 },
                 [&](const Event& m) {
                   const BotEvent& e = m.event;
                   out.i32(e.bot).text(e.name).u8(e.user ? 1 : 0);
                   if (e.user) writeUser(out, *e.user);
                   out.u8(e.text ? 1 : 0);
                   if (e.text) out.text(*e.text);
                   out.texts(e.args);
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
  return out.frame();
}

QByteArray encode(const FromRunner& message) {
  FrameWriter out = start(message);
  std::visit(Overloaded{
                 [&](const Message& m) {
                   const ScriptMessage& s = m.message;
                   out.u8(s.kind == ScriptMessage::Kind::Problem ? 1 : 0).i32(s.bot).text(s.script).text(s.text);
                 },
                 [&](const Say& m) { out.i32(m.bot).text(m.line); },
                 [&](const Whisper& m) { out.i32(m.bot).text(m.name).text(m.line); },
                 [&](const Command& m) { out.i32(m.bot).text(m.line); },
                 [&](const Removal& m) { out.i32(m.bot).u8(m.ban ? 1 : 0).text(m.name).text(m.reason); },
                 [&](const State& m) {
                   out.texts(m.running).i32(qint32(m.commands.size()));
                   for (const ScriptCommand& c : m.commands) out.text(c.name).i32(c.rank).text(c.help);
                 },
                 [&](const Loading& m) { out.i32(m.index); },
                 [&](const Loaded& m) { out.i32(m.count); },
                 [&](const Answer& m) { out.i64(m.request).text(m.text); },
                 [&](const Pong& m) { out.i64(m.serial); },
                 [&](const ValueChanged& m) {
                   out.text(m.script).text(m.key).u8(m.value ? 1 : 0);
                   if (m.value) out.text(*m.value);
                 },
                 [&](const StorageFailed& m) { out.text(m.error); },
             },
             message);
  return out.frame();
}

namespace {

// A count of records that each take at least minBytes: never more than the frame could hold.
bool plausibleCount(qint32 n, const QByteArray& body, qsizetype minBytes) {
  return n >= 0 && n <= body.size() / minBytes;
}

template <typename T>
std::optional<T> whole(FrameReader& in, T value) {
  return in.ok() ? std::optional<T>(std::move(value)) : std::nullopt;
}

}  // namespace

std::optional<ToRunner> decodeToRunner(const QByteArray& body) {
  FrameReader in(body);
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
      for (qint32 i = 0; i < n; ++i) m.state.put(readUser(in));
      return whole<ToRunner>(in, m);
    }
    case 3: {
      Event m;
      m.event.bot = in.i32();
      m.event.name = in.text();
      if (in.u8()) m.event.user = readUser(in);
      if (in.u8()) m.event.text = in.text();
      m.event.args = in.texts();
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
      if (in.u8()) m.value = in.text();
      return whole<FromRunner>(in, m);
    }
    case 12: return whole<FromRunner>(in, StorageFailed{in.text()});
    default: return std::nullopt;
  }
}

}  // namespace scripting::protocol
