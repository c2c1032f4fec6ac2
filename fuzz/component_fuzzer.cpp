// Drives one component through its fake sockets with whatever the input says:
// connections, data in any pieces on any of the three sockets, closes, errors,
// and host calls in between, at every stage of the logon.

#include "kit/fake_socket.h"
#include "kit/fuzz_script.h"

#include <quorvane/event_tap.h>
#include <quorvane/quorvane.h>

#include <cstddef>
#include <cstdint>

using namespace kit::fuzz;

namespace {

void run(const QByteArray& script) {
  kit::FakeNet net;
  Quorvane q(net.factory());
  quint64 raised = 0;
  quorvane::EventTap tap(&q, [&](const QByteArray&, const QVariantList&) { ++raised; });
  const auto setup = static_cast<quint8>(script.isEmpty() ? 0 : script[0]);
  q.setProduct(kProducts[setup & 7]);
  q.setUseRealm(setup & kUseRealm);
  q.setChangePassword(setup & kChangePassword);
  q.setServer("bnet.test");
  q.setUsername("fuzzer");
  q.setPassword("password");
  q.setNewPassword("newpassword");
  q.setCDKey("1234567890123");
  q.setLODKey("abcdefghijklmnop");
  q.setRealm("Realm");
  q.setCharacter("Char");
  q.setHomeChannel("Home");

  kit::FakeSocket* sockets[3] = {&net.bnls(), &net.bnet(), &net.realm()};
  qsizetype at = 1;
  while (at < script.size()) {
    const auto op = static_cast<quint8>(static_cast<quint8>(script[at++]) % OpCount);
    QByteArray bytes;
    if (carriesBytes(op)) {
      const auto lo = static_cast<quint8>(at < script.size() ? script[at] : 0);
      const auto hi = static_cast<quint8>(at + 1 < script.size() ? script[at + 1] : 0);
      at += 2;
      bytes = script.mid(qMin(at, script.size()), lo | (hi << 8));
      at += bytes.size();
    }
    switch (op) {
      case ConnectedBNLS:
      case ConnectedBnet:
      case ConnectedRealm: sockets[op - ConnectedBNLS]->raiseConnected(); break;
      case FeedBNLS:
      case FeedBnet:
      case FeedRealm: sockets[op - FeedBNLS]->feed(bytes); break;
      case CloseBNLS:
      case CloseBnet:
      case CloseRealm: sockets[op - CloseBNLS]->raiseClosedByPeer(); break;
      case ErrorBNLS:
      case ErrorBnet:
      case ErrorRealm: sockets[op - ErrorBNLS]->raiseError(10054, "reset"); break;
      case HostConnect: q.Connect(); break;
      case HostDisconnect: q.Disconnect(); break;
      case HostSend: q.Send(bytes); break;
      case HostRequestKey: {
        QByteArrayList parts = bytes.split('\0');
        q.RequestKey(parts.takeFirst(), parts);
        break;
      }
      case HostWriteKey: {
        QByteArrayList parts = bytes.split('\0');
        q.WriteKey(parts.takeFirst(), parts);
        break;
      }
      case HostSimulate: {
        const QByteArrayList parts = bytes.split('\0');
        QByteArray type = parts.value(0);
        QByteArray message = parts.value(1);
        q.SimulateEvent(1, type, message, parts.value(2), static_cast<qint32>(parts.size()), 0);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quorvane::setMessageBoxHook([](const QString&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
