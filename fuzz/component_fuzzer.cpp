// SPDX-License-Identifier: GPL-3.0-or-later
// Drives one component through its fake sockets with whatever the input says:
// connections, data in any pieces on any of the three sockets, closes, errors,
// host calls and settings in between, the clock moving and the component's
// timers firing, at every stage of the logon, with local hashing, the send
// queue, keep-alive, the reconnection helper and a logon pacer on as the setup
// bytes choose.
// Timers never fire by themselves here: the input says when they do.

#include "component/quorvane_private.h"
#include "kit/fake_socket.h"
#include "kit/fuzz_script.h"
#include "logon/logon_outcome.h"

#include <quorvane/event_tap.h>
#include <quorvane/logon_pacer.h>
#include <quorvane/quorvane.h>
#include <quorvane/reconnector.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

using namespace kit::fuzz;

namespace {

// QUORVANE_FUZZ_TRACE set: every event raised is printed, to see what an input does.
bool tracing = false;

QByteArrayList splitAtZero(const QByteArray& bytes) { return bytes.split('\0'); }

// Runs what a running timer's timeout would: the component's own handler.
void fire(QTimer& timer) {
  if (timer.isActive()) QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
}

void run(const QByteArray& script) {
  if (tracing) std::fprintf(stderr, "-- input of %lld bytes\n", static_cast<long long>(script.size()));
  qint64 now = 1'000'000;  // declared before the component: its clocks read it to the end
  const auto setup = static_cast<quint8>(script.isEmpty() ? 0 : script[0]);
  const auto more = static_cast<quint8>((setup & kMoreSetup) && script.size() > 1 ? script[1] : 0);
  const double jitter = (more >> 4) / 16.0;

  // Shared by the host's bots, and outliving them unless the input deletes it.
  std::unique_ptr<quorvane::LogonPacer> pacer;
  if (more & kLogonPacer) pacer = std::make_unique<quorvane::LogonPacer>([&now] { return now; });

  kit::FakeNet net;
  Quorvane q(net.factory());
  // A second bot on the same server, which only ever asks the pacer for its turn.
  kit::FakeNet otherNet;
  Quorvane other(otherNet.factory());
  other.setServer("bnet.test");
  quorvane::EventTap tap(&q, [](const QByteArray& name, const QVariantList& args) {
    if (!tracing) return;
    QByteArray line = name;
    for (const QVariant& arg : args) line += '\t' + arg.toByteArray();
    std::fprintf(stderr, "%s\n", line.constData());
  });
  QuorvanePrivate& d = QuorvanePrivate::get(q);
  d.online.clock = [&now] { return now; };
  quorvane::LocalHashingState& fixed = d.session.local;
  fixed.fixedClientToken = kClientToken;
  fixed.fixedSalt = kSalt;
  fixed.fixedPrivateValue = kPrivateValue;

  const QByteArray product = kProducts[setup & 7];
  q.setProduct(product);
  q.setUseRealm(setup & kUseRealm);
  q.setChangePassword(setup & kChangePassword);
  q.setLocalHashing(setup & kLocalHashing);
  q.setSendQueue(setup & kSendQueue);
  q.setKeepAlive(more & kKeepAlive ? 480 : 0);
  q.setLogonTimeout(more & kLogonTimeout ? 30 : 0);
  q.setServer("bnet.test");
  q.setUsername(kUsername);
  q.setPassword(kPassword);
  q.setNewPassword(kNewPassword);
  q.setCDKey(cdKeyFor(product));
  q.setLODKey(kLODKey);
  q.setRealm("Realm");
  q.setCharacter("Char");
  q.setHomeChannel("Home");
  // Owned by the component, as a host attaches it.
  quorvane::Reconnector* reconnector = more & kReconnector
                                           ? new quorvane::Reconnector(
                                                 &q, [&now] { return now; }, [jitter] { return jitter; })
                                           : nullptr;
  if (reconnector) reconnector->setLogonPacer(pacer.get());

  kit::FakeSocket* sockets[3] = {&net.bnls(), &net.bnet(), &net.realm()};
  qsizetype at = (setup & kMoreSetup) ? 2 : 1;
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
        QByteArrayList parts = splitAtZero(bytes);
        q.RequestKey(parts.takeFirst(), parts);
        break;
      }
      case HostWriteKey: {
        QByteArrayList parts = splitAtZero(bytes);
        q.WriteKey(parts.takeFirst(), parts);
        break;
      }
      case HostSimulate: {
        const QByteArrayList parts = splitAtZero(bytes);
        QByteArray type = parts.value(0);
        QByteArray message = parts.value(1);
        q.SimulateEvent(1, type, message, parts.value(2), static_cast<qint32>(parts.size()), 0);
        break;
      }
      case TimePasses: now += numberIn(bytes); break;
      case SendTimerFires:
        if (d.online.sendTimer.isActive()) {
          now = qMax(now, d.session.sendQueue.due(now).value_or(now));
          (void)quorvane::drainSendQueue(d);
        }
        break;
      case KeepAliveTimerFires: fire(d.online.keepAlive); break;
      case LogonTimerFires:
        if (d.session.progress.timer.isActive()) (void)quorvane::onLogonTimeout(d.session);
        break;
      case ReconnectTimerFires:
        if (reconnector) reconnector->TryNow();
        break;
      case ReconnectorStop:
        if (reconnector) reconnector->Stop();
        break;
      case ReconnectorDisconnect:
        if (reconnector) reconnector->Disconnect();
        break;
      case HostToggleSendQueue: q.setSendQueue(!q.SendQueue()); break;
      case HostSetKeepAlive: q.setKeepAlive(static_cast<qint32>(numberIn(bytes))); break;
      case HostToggleLocalHashing: q.setLocalHashing(!q.LocalHashing()); break;
      case HostClearSendQueue: q.ClearSendQueue(); break;
      case HostSendRemoval: {
        const QByteArrayList parts = splitAtZero(bytes);
        q.SendRemoval(parts.value(0), parts.value(1));
        break;
      }
      case HostSetCDKey: q.setCDKey(bytes); break;
      case PacerStartDue:
        if (pacer) pacer->StartDue();
        break;
      case PacerSetSpacing:
        if (pacer) pacer->setLogonSpacing(static_cast<qint32>(numberIn(bytes)));
        break;
      case HostConnectPaced:
        if (pacer) pacer->Connect(&q);
        break;
      case OtherBotConnectPaced:
        if (pacer) pacer->Connect(&other);
        break;
      case PacerCancel:
        if (pacer) pacer->Cancel(&q);
        break;
      case PacerDeleted: pacer.reset(); break;
      default: break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quorvane::setMessageBoxHook([](const QString&, const QString&) {});
  // Timers need an event dispatcher to start; no event loop ever runs, so none fires by itself.
  static QCoreApplication app(*argc, *argv);
  tracing = qEnvironmentVariableIsSet("QUORVANE_FUZZ_TRACE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
