// SPDX-License-Identifier: LGPL-3.0-or-later
#include <quorvane/logon_pacer.h>

#include <quorvane/quorvane.h>

#include "component/staying_online.h"
#include "net/server_address.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace quorvane {

namespace {

constexpr quint16 kBnetPort = 6112;

struct Turn {
  QPointer<Quorvane> component;
  std::function<void()> start;
};

// The bots waiting for one server, first come first, and when a logon to it last started.
struct Server {
  QList<Turn> waiting;
  qint64 lastStart = 0;
  bool started = false;
};

}  // namespace

const qint32 LogonPacer::DefaultSpacing = 1500;

struct LogonPacer::Private {
  Clock clock;
  qint32 spacing = DefaultSpacing;
  QHash<QByteArray, Server> servers;
  QHash<const Quorvane*, QByteArray> keyOf;  // the server each waiting component waits for
  QHash<const Quorvane*, QList<QMetaObject::Connection>> watches;
  QTimer timer;

  // When the next logon to `s` may start.
  qint64 freeAt(const Server& s, qint64 now) const { return s.started ? std::max(now, s.lastStart + spacing) : now; }

  qint64 waitOf(const Server& s, qsizetype position, qint64 now) const {
    return freeAt(s, now) - now + static_cast<qint64>(spacing) * position;
  }

  void forget(const Quorvane* component) {
    keyOf.remove(component);
    for (const QMetaObject::Connection& c : watches.take(component)) QObject::disconnect(c);
  }

  // Removes a component's turn; false when it had none.
  bool remove(const Quorvane* component) {
    const auto key = keyOf.constFind(component);
    if (key == keyOf.cend()) return false;
    const auto server = servers.find(*key);
    if (server != servers.end()) {
      server->waiting.removeIf([component](const Turn& t) { return t.component == component || !t.component; });
    }
    forget(component);
    return true;
  }

  // A logon to the server starts: the next waits the spacing from now. Stamped
  // again once the start has returned, so that the time the start took (the
  // host's own work, a busy machine) never shortens the gap.
  void stamp(const QByteArray& key) {
    Server& s = servers[key];
    s.lastStart = clock();
    s.started = true;
  }

  void arm() {
    const qint64 now = clock();
    qint64 next = std::numeric_limits<qint64>::max();
    for (const Server& s : std::as_const(servers)) {
      if (!s.waiting.isEmpty()) next = std::min(next, freeAt(s, now));
    }
    if (next == std::numeric_limits<qint64>::max()) {
      timer.stop();
      return;
    }
    timer.start(static_cast<int>(std::clamp<qint64>(next - now, 0, std::numeric_limits<int>::max())));
  }
};

LogonPacer::LogonPacer(QObject* parent) : LogonPacer(Clock(&StayingOnline::steadyClock), parent) {}

LogonPacer::LogonPacer(Clock clock, QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
  d->clock = clock ? std::move(clock) : Clock(&StayingOnline::steadyClock);
  d->timer.setSingleShot(true);
  connect(&d->timer, &QTimer::timeout, this, &LogonPacer::StartDue);
}

LogonPacer::~LogonPacer() {
  for (const auto& connections : std::as_const(d->watches)) {
    for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
  }
}

qint32 LogonPacer::LogonSpacing() const { return d->spacing; }

void LogonPacer::setLogonSpacing(qint32 Milliseconds) {
  d->spacing = std::max<qint32>(Milliseconds, 0);
  d->arm();
}

QByteArray LogonPacer::ServerKey(const Quorvane& component) {
  const ServerAddress address = splitServerAddress(component.Server().trimmed(), kBnetPort);
  return address.host.toLower() + ':' + QByteArray::number(address.port);
}

qint64 LogonPacer::Connect(Quorvane* component) {
  const QPointer<Quorvane> target(component);
  return Request(component, [target] {
    if (target) target->Connect();
  });
}

qint64 LogonPacer::Request(Quorvane* component, std::function<void()> start) {
  if (!component) return 0;
  const qint64 now = d->clock();
  const auto known = d->keyOf.constFind(component);
  if (known != d->keyOf.cend()) {
    Server& s = d->servers[*known];
    for (qsizetype i = 0; i < s.waiting.size(); ++i) {
      if (s.waiting[i].component != component) continue;
      s.waiting[i].start = std::move(start);
      return d->waitOf(s, i, now);
    }
  }

  const QByteArray key = ServerKey(*component);
  Server& s = d->servers[key];
  s.waiting.removeIf([](const Turn& t) { return !t.component; });
  const qint64 wait = d->waitOf(s, s.waiting.size(), now);
  if (wait <= 0) {
    d->stamp(key);
    const QPointer<LogonPacer> self(this);
    start();
    if (self) d->stamp(key);
    return 0;
  }

  s.waiting.append({component, std::move(start)});
  d->keyOf.insert(component, key);
  // A component deleted, or connected by its host directly, no longer waits.
  const Quorvane* id = component;
  auto leave = [this, id] {
    if (d->remove(id)) d->arm();
  };
  d->watches.insert(component, {connect(component, &QObject::destroyed, this, leave),
                                connect(component, &Quorvane::BNLSConnecting, this, leave)});
  d->arm();
  emit LogonWaiting(component,
                    static_cast<qint32>(std::min<qint64>((wait + 999) / 1000, std::numeric_limits<qint32>::max())));
  return wait;
}

bool LogonPacer::Cancel(Quorvane* component) {
  const bool waited = d->remove(component);
  if (waited) d->arm();
  return waited;
}

bool LogonPacer::Waiting(const Quorvane* component) const { return d->keyOf.contains(component); }

void LogonPacer::StartDue() {
  const QPointer<LogonPacer> self(this);
  const QList<QByteArray> keys = d->servers.keys();
  for (const QByteArray& key : keys) {
    // A start may add servers or delete the pacer: look the server up afresh each time.
    for (;;) {
      if (!self) return;
      const auto found = d->servers.find(key);
      if (found == d->servers.end()) break;
      found->waiting.removeIf([](const Turn& t) { return !t.component; });
      const qint64 now = d->clock();
      if (found->waiting.isEmpty() || d->freeAt(*found, now) > now) break;
      Turn turn = found->waiting.takeFirst();
      d->stamp(key);
      d->forget(turn.component.data());
      turn.start();
      if (self) d->stamp(key);
    }
  }
  d->arm();
}

}  // namespace quorvane
