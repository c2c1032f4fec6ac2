// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/background_work.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace dravel {

namespace {

// Look-ups and pings wait on the network, not on the processor: several may
// wait side by side without holding up each other.
constexpr int kMaxWaiting = 16;

QThreadPool& pool() {
  static QThreadPool* const threads = [] {
    auto* p = new QThreadPool(QCoreApplication::instance());
    p->setMaxThreadCount(kMaxWaiting);
    return p;
  }();
  return *threads;
}

}  // namespace

void runInBackground(QObject* receiver, std::function<void()> work, std::function<void()> done) {
  auto* watcher = new QFutureWatcher<void>(receiver);
  QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, done = std::move(done)] {
    watcher->deleteLater();
    done();
  });
  auto promise = std::make_shared<QPromise<void>>();
  watcher->setFuture(promise->future());
  pool().start([promise, work = std::move(work)] {
    promise->start();
    work();
    promise->finish();
  });
}

}  // namespace dravel
