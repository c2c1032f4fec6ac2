// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/conversation.h"

#include "kit/fuzz_script.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace kit {

namespace {

QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

FakeSocket& socketOf(FakeNet& net, Sock s) {
  switch (s) {
    case Sock::BNLS: return net.bnls();
    case Sock::Bnet: return net.bnet();
    default: return net.realm();
  }
}

const char* nameOf(Sock s) {
  switch (s) {
    case Sock::BNLS: return "bnls";
    case Sock::Bnet: return "bnet";
    default: return "realm";
  }
}

QByteArray frameWithLengthAt(int lengthOffset, const QByteArray& header, const QByteArray& payload) {
  QByteArray f = header + payload;
  const auto len = static_cast<quint16>(f.size());
  f[lengthOffset] = static_cast<char>(len & 0xFF);
  f[lengthOffset + 1] = static_cast<char>(len >> 8);
  return f;
}

}  // namespace

void writeFuzzSeed(FakeNet& net, const QList<Step>& steps, quint8 setup, bool connectFirst) {
  const QByteArray folder = qgetenv("QUORVANE_FUZZ_SEEDS");
  if (folder.isEmpty()) return;
  using namespace kit::fuzz;
  const QByteArray sent = net.bnet().written;
  if (sent.startsWith(QByteArray("\x01\xFF\x50", 3)))
    for (quint8 i = 0; i < 8; ++i)
      if (sent.mid(13, 4) == kProducts[i]) setup |= i;
  if (net.realm().connects > 0) setup |= kUseRealm;
  QByteArray script(1, static_cast<char>(setup));
  if (connectFirst) appendRecord(script, HostConnect);
  for (const Step& step : steps) {
    const auto sock = static_cast<quint8>(step.sock);
    if (step.kind == Step::Connected) appendRecord(script, static_cast<Op>(ConnectedBNLS + sock));
    if (step.kind == Step::Feed) appendRecord(script, static_cast<Op>(FeedBNLS + sock), step.bytes);
    if (step.kind == Step::PeerClose) appendRecord(script, static_cast<Op>(CloseBNLS + sock));
    if (step.kind == Step::Failure) appendRecord(script, static_cast<Op>(ErrorBNLS + sock));
  }
  QDir().mkpath(QString::fromLocal8Bit(folder));
  QFile file(QString::fromLocal8Bit(folder) + "/" +
             QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha1).toHex()));
  if (file.open(QIODevice::WriteOnly)) file.write(script);
}

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

QByteArray dw(quint32 v) {
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  return QByteArray(b, 4);
}

QByteArray w(quint16 v) {
  const char b[2] = {char(v & 0xFF), char(v >> 8)};
  return QByteArray(b, 2);
}

QByteArray nt(const QByteArray& text) { return text + QByteArray(1, '\0'); }

QByteArray bnetFrame(quint8 id, const QByteArray& payload) {
  return frameWithLengthAt(2, QByteArray("\xFF") + char(id) + QByteArray(2, '\0'), payload);
}

QByteArray bnlsFrame(quint8 id, const QByteArray& payload) {
  return frameWithLengthAt(0, QByteArray(2, '\0') + char(id), payload);
}

QByteArray realmFrame(quint8 id, const QByteArray& payload) { return bnlsFrame(id, payload); }

QByteArray chatEventFrame(quint32 eventId, quint32 flags, quint32 ping, const QByteArray& username,
                          const QByteArray& text) {
  return bnetFrame(
      0x0F, dw(eventId) + dw(flags) + dw(ping) + dw(0x0100007F) + dw(0) + dw(0xBAADF00D) + nt(username) + nt(text));
}

Step connected(Sock s, QString note) { return {Step::Connected, s, {}, std::move(note)}; }
Step feed(Sock s, const QByteArray& bytes, QString note) { return {Step::Feed, s, bytes, std::move(note)}; }
Step peerClose(Sock s, QString note) { return {Step::PeerClose, s, {}, std::move(note)}; }
Step socketError(Sock s, qint16 number, const QByteArray& text, QString note) {
  return {Step::Failure, s, text, std::move(note), number};
}
Step writes(Sock s, const QByteArray& bytes, QString note) { return {Step::Writes, s, bytes, std::move(note)}; }
Step event(const QByteArray& line, QString note) { return {Step::Event, Sock::Bnet, line, std::move(note)}; }
Step closed(Sock s, QString note) { return {Step::Closed, s, {}, std::move(note)}; }

::testing::AssertionResult play(FakeNet& net, EventRecorder& events, const QList<Step>& steps) {
  struct SeedOnReturn {
    FakeNet& net;
    const QList<Step>& steps;
    ~SeedOnReturn() { writeFuzzSeed(net, steps); }
  } seed{net, steps};
  qsizetype eventAt = events.lines.size();
  qsizetype logAt = net.log.size();
  qsizetype readAt[3] = {net.bnls().written.size(), net.bnet().written.size(), net.realm().written.size()};

  for (qsizetype i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    FakeSocket& sock = socketOf(net, step.sock);
    const int si = static_cast<int>(step.sock);
    auto where = [&] {
      return QStringLiteral("step %1%2: ")
          .arg(i)
          .arg(step.note.isEmpty() ? QString() : " (" + step.note + ")")
          .toStdString();
    };
    switch (step.kind) {
      case Step::Connected: sock.raiseConnected(); break;
      case Step::Feed: sock.feed(step.bytes); break;
      case Step::PeerClose: sock.raiseClosedByPeer(); break;
      case Step::Failure: sock.raiseError(step.number, step.bytes); break;
      case Step::Writes: {
        const QByteArray got = sock.written.mid(readAt[si], step.bytes.size());
        if (got != step.bytes)
          return ::testing::AssertionFailure()
                 << where() << nameOf(step.sock) << " write\n  expected " << hexOf(step.bytes).toStdString()
                 << "\n  written  " << hexOf(sock.written.mid(readAt[si])).toStdString();
        readAt[si] += step.bytes.size();
        break;
      }
      case Step::Event: {
        if (eventAt >= events.lines.size())
          return ::testing::AssertionFailure()
                 << where() << "expected event " << step.bytes.toStdString() << " but no further event was raised";
        if (events.lines[eventAt] != step.bytes)
          return ::testing::AssertionFailure() << where() << "expected event " << step.bytes.toStdString()
                                               << "\n  raised " << events.lines[eventAt].toStdString();
        ++eventAt;
        break;
      }
      case Step::Closed: {
        const QString want = QString::fromLatin1(nameOf(step.sock)) + " close";
        while (logAt < net.log.size() && !net.log[logAt].endsWith(" close")) ++logAt;  // skip connects
        if (logAt >= net.log.size() || net.log[logAt] != want)
          return ::testing::AssertionFailure() << where() << "expected " << want.toStdString()
                                               << "; log: " << net.log.mid(logAt).join(", ").toStdString();
        ++logAt;
        break;
      }
    }
  }
  for (int si = 0; si < 3; ++si) {
    FakeSocket& sock = socketOf(net, static_cast<Sock>(si));
    if (readAt[si] < sock.written.size())
      return ::testing::AssertionFailure() << "unexpected bytes written on " << nameOf(static_cast<Sock>(si)) << ": "
                                           << hexOf(sock.written.mid(readAt[si])).toStdString();
  }
  if (eventAt < events.lines.size())
    return ::testing::AssertionFailure() << "unexpected event: " << events.lines[eventAt].toStdString();
  return ::testing::AssertionSuccess();
}

}  // namespace kit
