// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/threaded_store_access.h"

#include "keeper/shared_store_view.h"
#include "keeper/users_store_address.h"

#include <QAbstractEventDispatcher>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <deque>

namespace keeper {

namespace {

// What the jobs get where the file could not be opened: every call fails with
// the line that opening gave, so that each caller reports it as it would any
// other failure of the database.
class UnopenedStore final : public UsersStore {
public:
  explicit UnopenedStore(QString error) : error_(std::move(error)) {}

  bool Load(UsersSnapshot*, QString* error) override { return Fail(error); }
  bool PutEntry(const Entry&, QString* error) override { return Fail(error); }
  bool RemoveEntry(const QByteArray&, const QByteArray&, bool* removed, QString* error) override {
    return Fail(error, removed);
  }
  bool PutBan(const Ban&, QString* error) override { return Fail(error); }
  bool RemoveBan(const QByteArray&, const QByteArray&, const QByteArray&, bool* removed, QString* error) override {
    return Fail(error, removed);
  }
  bool AddMail(Mail*, QString* error) override { return Fail(error); }
  bool PutRule(Rule*, QString* error) override { return Fail(error); }
  bool RemoveRule(qint64, const QByteArray&, bool* removed, QString* error) override { return Fail(error, removed); }
  bool AddHistory(HistoryRow*, QString* error) override { return Fail(error); }
  bool ReadHistory(const QByteArray&, int, std::vector<HistoryRow>* rows, QString* error) override {
    rows->clear();
    return Fail(error);
  }
  bool ClaimMail(qint64, qint64, qint64, bool* claimed, QString* error) override { return Fail(error, claimed); }
  bool ReleaseMail(qint64, QString* error) override { return Fail(error); }
  bool TakeMail(qint64, bool* taken, QString* error) override { return Fail(error, taken); }
  bool ChangedElsewhere() override { return false; }
  bool ClaimVoice(const QByteArray&, const QByteArray&, bool, qint64, qint64, QByteArray* holder,
                  QString* error) override {
    if (holder) holder->clear();
    return Fail(error);
  }
  bool ReleaseVoice(const QByteArray&, const QByteArray&, QString* error) override { return Fail(error); }

private:
  bool Fail(QString* error, bool* done = nullptr) const {
    if (done) *done = false;
    if (error) *error = error_;
    return false;
  }

  QString error_;
};

struct Job {
  const void* owner = nullptr;  // the ThreadedStoreAccess or the share that gave it
  std::function<void(UsersStore&)> run;
  std::function<void()> then;
  bool detached = false;  // runs even once its owner is gone
};

}  // namespace

struct ThreadedStoreAccess::Worker {
  QMutex mutex;
  QWaitCondition finished;
  // The worker's event loop: it waits there for jobs and for the store's watch.
  QAbstractEventDispatcher* dispatcher = nullptr;  // guarded by mutex
  std::deque<Job> jobs;                            // guarded by mutex
  bool stopping = false;                           // guarded by mutex
  const void* running = nullptr;                   // guarded by mutex: whose job is under way
  std::unique_ptr<QThread> thread;
  UsersStore* store = nullptr;         // the store, once open; on the worker only
  SqliteUsersStore* sqlite = nullptr;  // the same, when it is a file
  // On the worker only: how the host is told of changes (none until it asks),
  // and what it was last told of.
  std::function<void()> notify;
  qint64 toldGeneration = -1;
  QString toldLoss;
  // On the worker only: the last data a keeper read, for the others to copy.
  SharedStoreView::LastLoad lastLoad;

  void Add(Job job) {
    QMutexLocker lock(&mutex);
    jobs.push_back(std::move(job));
    if (dispatcher) dispatcher->wakeUp();
  }

  // After each job: a change through this connection (one keeper's, or the
  // host's own) is news to the other keepers sharing it.
  void TellChanges() {
    if (!notify || !store) return;
    const qint64 generation = store->Generation();
    if (generation == toldGeneration) return;
    toldGeneration = generation;
    notify();
  }

  // What a store that cannot watch is asked now and then.
  void Poll(UsersStore& store) {
    if (!notify) return;
    if (!sqlite) {
      if (store.ChangedElsewhere()) notify();
      return;
    }
    QString lost;
    if (sqlite->FileHolds(&lost)) lost.clear();
    if (lost == toldLoss) return;  // the revision is looked at after every job
    toldLoss = lost;
    if (!lost.isEmpty()) notify();
  }

  // Drops the owner's waiting jobs and waits for its job under way.
  void Forget(const void* owner) {
    std::deque<Job> dropped;  // let go of after the lock
    QMutexLocker lock(&mutex);
    for (auto it = jobs.begin(); it != jobs.end();) {
      if (it->owner == owner && !it->detached) {
        dropped.push_back(std::move(*it));
        it = jobs.erase(it);
      } else {
        ++it;
      }
    }
    while (running == owner) finished.wait(&mutex);
    lock.unlock();
  }

  void Loop(QObject* context, const QString& address, SqliteUsersStore::OpenMode mode,
            const std::function<void(const QString&)>& opened) {
    QString error;
    std::unique_ptr<UsersStore> store;
    if (auto open = OpenUsersStore(address, mode, &error)) {
      sqlite = dynamic_cast<SqliteUsersStore*>(open.get());
      if (sqlite) sqlite->SetBusyTimeout(kBusyTimeoutMs);
      this->store = open.get();
      store = std::move(open);
    } else {
      store = std::make_unique<UnopenedStore>(error);
    }
    // Posted to the context: if it is destroyed first, the call goes with it.
    if (opened)
      QMetaObject::invokeMethod(
          context, [opened, error] { opened(error); }, Qt::QueuedConnection);
    QAbstractEventDispatcher* const events = QThread::currentThread()->eventDispatcher();
    {
      QMutexLocker lock(&mutex);
      dispatcher = events;
    }
    for (;;) {
      Job job;
      {
        QMutexLocker lock(&mutex);
        if (stopping && jobs.empty()) break;
        if (jobs.empty()) {
          lock.unlock();
          // Until a job comes (Add wakes it) or the watch has something to say.
          events->processEvents(QEventLoop::WaitForMoreEvents);
          continue;
        }
        job = std::move(jobs.front());
        jobs.pop_front();
        running = job.owner;
      }
      if (job.run) job.run(*store);
      job.run = nullptr;  // what it holds goes here, on the worker
      TellChanges();
      if (job.then) QMetaObject::invokeMethod(context, std::move(job.then), Qt::QueuedConnection);
      {
        QMutexLocker lock(&mutex);
        running = nullptr;
        finished.wakeAll();
      }
      // A long queue of jobs does not keep the watch waiting.
      events->processEvents(QEventLoop::AllEvents);
    }
    {
      QMutexLocker lock(&mutex);
      dispatcher = nullptr;
    }
    notify = nullptr;
    sqlite = nullptr;
    this->store = nullptr;
  }
};

// One keeper's share: its jobs see its own view of the store, made on the
// worker at its first job; its then()s are let through only while it lives.
class ThreadedStoreAccess::Client final : public StoreAccess {
public:
  explicit Client(Worker& worker) : worker_(worker) {}
  ~Client() override {
    alive_.reset();
    worker_.Forget(this);
  }

  void Run(std::function<void(UsersStore&)> job, std::function<void()> then) override {
    auto run = [worker = &worker_, view = view_, job = std::move(job)](UsersStore& store) {
      if (!*view) *view = std::make_unique<SharedStoreView>(store, worker->store, &worker->lastLoad);
      if (job) job(**view);
    };
    std::function<void()> guarded;
    if (then) {
      guarded = [alive = std::weak_ptr<bool>(alive_), then = std::move(then)] {
        if (alive.lock()) then();
      };
    }
    worker_.Add({this, std::move(run), std::move(guarded)});
  }

  void RunDetached(std::function<void(UsersStore&)> job) override {
    auto run = [worker = &worker_, view = view_, job = std::move(job)](UsersStore& store) {
      if (!*view) *view = std::make_unique<SharedStoreView>(store, worker->store, &worker->lastLoad);
      if (job) job(**view);
    };
    worker_.Add({this, std::move(run), {}, true});
  }

private:
  Worker& worker_;
  // Shared with its jobs: the one under way may end after this object.
  std::shared_ptr<std::unique_ptr<SharedStoreView>> view_ = std::make_shared<std::unique_ptr<SharedStoreView>>();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

ThreadedStoreAccess::ThreadedStoreAccess(const QString& address, SqliteUsersStore::OpenMode mode,
                                         std::function<void(const QString& error)> opened)
    : context_(std::make_unique<QObject>()), worker_(std::make_unique<Worker>()) {
  worker_->thread.reset(
      QThread::create([worker = worker_.get(), context = context_.get(), address, mode, opened = std::move(opened)] {
        worker->Loop(context, address, mode, opened);
      }));
  worker_->thread->setObjectName(QStringLiteral("users database"));
  worker_->thread->start();
}

ThreadedStoreAccess::~ThreadedStoreAccess() {
  std::deque<Job> dropped;
  {
    QMutexLocker lock(&worker_->mutex);
    worker_->stopping = true;
    // What must run even once its owner is gone (a keeper giving up its
    // voice as the program ends) runs before the store closes.
    std::deque<Job>& jobs = worker_->jobs;
    for (auto it = jobs.begin(); it != jobs.end();) {
      if (it->detached) {
        ++it;
      } else {
        dropped.push_back(std::move(*it));
        it = jobs.erase(it);
      }
    }
    if (worker_->dispatcher) worker_->dispatcher->wakeUp();
  }
  worker_->thread->wait();
  // The context goes after the thread: then() calls it posted are dropped with it.
  context_.reset();
}

void ThreadedStoreAccess::Run(std::function<void(UsersStore&)> job, std::function<void()> then) {
  worker_->Add({this, std::move(job), std::move(then)});
}

std::unique_ptr<StoreAccess> ThreadedStoreAccess::Share() { return std::make_unique<Client>(*worker_); }

void ThreadedStoreAccess::WatchChanges(std::function<void()> changed) {
  if (!changed) return;
  QObject* const context = context_.get();
  // One call waiting on the host's thread at most: a burst is told once.
  auto pending = std::make_shared<std::atomic<bool>>(false);
  auto notify = [context, pending, changed = std::move(changed)] {
    if (pending->exchange(true)) return;
    QMetaObject::invokeMethod(
        context,
        [pending, changed] {
          pending->store(false);
          changed();
        },
        Qt::QueuedConnection);
  };
  Worker* const worker = worker_.get();
  worker_->Add({this,
                [worker, context, notify](UsersStore& store) {
                  worker->notify = notify;
                  if (worker->store) worker->toldGeneration = worker->store->Generation();
                  if (store.WatchChanges(notify)) return;
                  // The store cannot tell: one slow look for the whole store.
                  QMetaObject::invokeMethod(
                      context,
                      [context, worker] {
                        auto* poll = new QTimer(context);
                        poll->setInterval(kPollMs);
                        QObject::connect(poll, &QTimer::timeout, context, [worker] {
                          worker->Add({worker, [worker](UsersStore& s) { worker->Poll(s); }, {}});
                        });
                        poll->start();
                      },
                      Qt::QueuedConnection);
                },
                {}});
}

}  // namespace keeper
