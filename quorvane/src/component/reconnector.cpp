// SPDX-License-Identifier: LGPL-3.0-or-later
#include <quorvane/reconnector.h>

#include <quorvane/logon_failure.h>
#include <quorvane/logon_pacer.h>
#include <quorvane/quorvane.h>

#include "component/quorvane_private.h"
#include "component/staying_online.h"
#include "flow/reconnect_policy.h"
#include "wire/product_codes.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace quorvane {

struct Reconnector::Private {
  Private(Quorvane* component, Clock clock, UnitRandom random)
      : component(component), clock(std::move(clock)), policy(std::move(random)) {}

  // The host connected by itself: the back-off starts over.
  void startOver() {
    leavePacer();
    ++epoch;
    timer.stop();
    waiting = false;
    armed = true;
    inChat = false;
    tries = 0;
    policy.reset();
  }

  // Gives up, or closes the sockets and sets the try. Emits last: the host may
  // delete the component, and the reconnector with it, from inside.
  void decide(Reconnector& r, const ReconnectPolicy::Decision& decision, const QByteArray& reason,
              const QByteArray& description) {
    if (!decision.retry) {
      armed = false;
      emit r.GaveUp(reason, description);
      return;
    }
    if (component) dropConnection(QuorvanePrivate::get(*component));
    waiting = true;
    const qint64 delay = std::clamp<qint64>(decision.delay, 0, std::numeric_limits<int>::max());
    timer.start(static_cast<int>(delay));
    emit r.ReconnectScheduled(static_cast<qint32>((delay + 999) / 1000), reason);
  }

  // A try waiting its turn gives it up.
  void leavePacer() {
    if (inPacer && pacer && component) pacer->Cancel(component);
    inPacer = false;
  }

  QPointer<Quorvane> component;
  QPointer<LogonPacer> pacer;
  QMetaObject::Connection pacerGone;
  Clock clock;
  ReconnectPolicy policy;
  QTimer timer;
  bool armed = true;        // cleared by Stop and by giving up, set by the host's Connect
  bool waiting = false;     // a try is scheduled
  bool inChat = false;      // the current connection reached chat
  bool connecting = false;  // inside our own call of Connect
  bool inPacer = false;     // the try waits its turn at the pacer
  quint64 epoch = 0;        // counts the host's own Connect and Stop
  qint32 tries = 0;
};

namespace {

const QByteArray kServerClosedText = "The server closed the connection.";

bool realmCharacterMissing(const Quorvane& c) {
  return c.UseRealm() && c.Character().trimmed().isEmpty() &&
         (c.Product() == product::Diablo2 || c.Product() == product::LordOfDestruction);
}

}  // namespace

Reconnector::Reconnector(Quorvane* component) : Reconnector(component, {}, {}) {}

Reconnector::Reconnector(Quorvane* component, Clock clock, UnitRandom random)
    : QObject(component),
      d(std::make_unique<Private>(component, clock ? std::move(clock) : Clock(&StayingOnline::steadyClock),
                                  std::move(random))) {
  d->timer.setSingleShot(true);
  connect(&d->timer, &QTimer::timeout, this, &Reconnector::TryNow);
  connect(component, &Quorvane::BNLSConnecting, this, [this] {
    if (!d->connecting) d->startOver();
  });
  connect(component, &Quorvane::LoggedOnAs, this, [this] {
    d->inChat = true;
    d->tries = 0;
    d->policy.reachedChat(d->clock());
  });
  // A connection lost before chat is told by LogonFailed, which follows.
  auto lost = [this](const QByteArray& reason, const QByteArray& description) {
    if (!d->armed || !d->inChat || d->waiting) return;
    d->inChat = false;
    d->decide(*this, d->policy.connectionLost(d->clock()), reason, description);
  };
  connect(component, &Quorvane::BnetDisconnected, this,
          [lost] { lost(logon_failure::ServerClosed, kServerClosedText); });
  connect(component, &Quorvane::BnetError, this,
          [lost](qint16, const QByteArray& description) { lost(logon_failure::SocketError, description); });
  connect(component, &Quorvane::LogonFailed, this, [this](const QByteArray& reason, const QByteArray& description) {
    if (!d->armed || d->waiting) return;
    d->inChat = false;
    d->decide(*this, d->policy.logonFailed(reason, d->component && realmCharacterMissing(*d->component)), reason,
              description);
  });
}

Reconnector::~Reconnector() = default;

void Reconnector::Stop() {
  d->leavePacer();
  ++d->epoch;
  d->armed = false;
  d->waiting = false;
  d->timer.stop();
}

void Reconnector::Disconnect() {
  Stop();
  if (d->component) d->component->Disconnect();
}

void Reconnector::setLogonPacer(LogonPacer* pacer) {
  if (pacer == d->pacer) return;
  d->leavePacer();
  QObject::disconnect(d->pacerGone);
  d->pacer = pacer;
  if (!pacer) return;
  // A pacer deleted while the try waits there leaves it to connect at once.
  d->pacerGone = connect(pacer, &QObject::destroyed, this, [this] {
    if (!std::exchange(d->inPacer, false)) return;
    connectNow();
  });
}

void Reconnector::TryNow() {
  if (!d->waiting || !d->component) return;
  d->timer.stop();
  if (d->pacer && !d->inPacer) {
    d->inPacer = true;
    const QPointer<Reconnector> self(this);
    d->pacer->Request(d->component, [self] {
      if (!self) return;
      self->d->inPacer = false;
      self->connectNow();
    });
    return;
  }
  if (!d->inPacer) connectNow();  // else its turn has not come
}

void Reconnector::connectNow() {
  if (!d->waiting || !d->component) return;
  d->waiting = false;
  ++d->tries;
  const QPointer<Reconnector> self(this);
  const quint64 epoch = d->epoch;
  emit Reconnecting(d->tries);
  // The host may have deleted either, stopped this, or connected by itself meanwhile.
  if (!self || !d->component || d->epoch != epoch) return;
  Quorvane& component = *d->component;
  dropConnection(QuorvanePrivate::get(component));
  d->connecting = true;
  component.Connect();
  if (self) d->connecting = false;
}

bool Reconnector::Waiting() const { return d->waiting; }

qint32 Reconnector::Tries() const { return d->tries; }

}  // namespace quorvane
