// SPDX-License-Identifier: GPL-3.0-or-later
// Chat events per second from received bytes to a host: reassembly, dispatch,
// product and description, delivery to a host that counts them. The baseline
// walks the frame headers of the same bytes and does nothing else.

#include "stream_socket.h"

#include <quorvane/quorvane.h>

#include "wire/byte_functions.h"
#include "wire/packet_buffer.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <memory>

namespace {

QByteArray chatEvent(quorvane::PacketBuffer& buffer, StreamSocket& out, qint32 id, qint32 flags, qint32 ping,
                     const QByteArray& username, const QByteArray& text) {
  buffer.InsertDWORDArray({id, flags, ping, 0x0100007F, 0, 0});
  buffer.InsertNTString(username);
  buffer.InsertNTString(text);
  buffer.SendPacket(out, 0x0F);
  QByteArray frame;
  frame.swap(out.sent);
  return frame;
}

// A busy channel: users listed and joining with their statstrings, talk,
// an emote, a whisper, a user leaving. Ten events a round.
QByteArray channelTraffic(int rounds) {
  quorvane::PacketBuffer buffer;
  StreamSocket out;
  QByteArray d2 = "PX2DAzure,Valkyrie,";
  for (int i = 0; i < 33; ++i) d2.append(static_cast<char>(0x80 + i));
  d2[19 + 13] = 0x02;  // class byte: sorceress
  d2[19 + 25] = 0x5A;  // level 90
  d2[19 + 26] = 0x20;  // expansion
  d2[19 + 27] = 0x18;  // all three difficulties
  QByteArray stream;
  for (int r = 0; r < rounds; ++r) {
    stream += chatEvent(buffer, out, 1, 0x10, 120, "Ladderman", "RATS 1520 0 12 0 0 0 0 0 0");
    stream += chatEvent(buffer, out, 1, 0x00, 45, "Orcish", "3RAW 1O3W 21");
    stream += chatEvent(buffer, out, 2, 0x00, 210, "*Valkyrie", d2);
    for (int t = 0; t < 4; ++t)
      stream += chatEvent(buffer, out, 5, 0x10, 120, "Ladderman", "anyone up for a game of fastest map possible?");
    stream += chatEvent(buffer, out, 23, 0x00, 45, "Orcish", "waves at everyone");
    stream += chatEvent(buffer, out, 4, 0x00, 45, "Orcish", "join my game, password is lok");
    stream += chatEvent(buffer, out, 3, 0x00, 210, "*Valkyrie", {});
  }
  return stream;
}

// The stream as a TCP receiver sees it: pieces of at most one segment.
QList<QByteArray> segments(const QByteArray& stream) {
  constexpr qsizetype kSegment = 1460;
  QList<QByteArray> out;
  for (qsizetype at = 0; at < stream.size(); at += kSegment) out.append(stream.mid(at, kSegment));
  return out;
}

constexpr int kRounds = 1000;

void ChatEventsIntoACountingHost(benchmark::State& state) {
  const QList<QByteArray> pieces = segments(channelTraffic(kRounds));
  StreamSocket* bnet = nullptr;
  Quorvane q([&bnet](quorvane::SocketRole role) -> std::unique_ptr<quorvane::Socket> {
    auto s = std::make_unique<StreamSocket>();
    if (role == quorvane::SocketRole::Bnet) bnet = s.get();
    return s;
  });
  q.Connect();
  qint64 events = 0;
  QObject::connect(&q, &Quorvane::UserInChannel, &q, [&] { ++events; });
  QObject::connect(&q, &Quorvane::UserJoins, &q, [&] { ++events; });
  QObject::connect(&q, &Quorvane::UserLeaves, &q, [&] { ++events; });
  QObject::connect(&q, &Quorvane::UserTalk, &q, [&] { ++events; });
  QObject::connect(&q, &Quorvane::UserEmote, &q, [&] { ++events; });
  QObject::connect(&q, &Quorvane::WhisperFromUser, &q, [&] { ++events; });

  for (auto _ : state)
    for (const QByteArray& piece : pieces) bnet->feed(piece);

  if (events != state.iterations() * kRounds * 10) state.SkipWithError("events lost");
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

void BaselineWalkFrameHeaders(benchmark::State& state) {
  const QByteArray stream = channelTraffic(kRounds);
  qint64 frames = 0;
  for (auto _ : state) {
    for (qsizetype at = 0; at + 4 <= stream.size(); ++frames) at += quorvane::wordAt(stream, at + 2);
    benchmark::DoNotOptimize(frames);
  }
  if (frames != state.iterations() * kRounds * 10) state.SkipWithError("frames miscounted");
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

BENCHMARK(BaselineWalkFrameHeaders);
BENCHMARK(ChatEventsIntoACountingHost);

}  // namespace

BENCHMARK_MAIN();
