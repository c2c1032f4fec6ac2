#include "keeper/threaded_store_access.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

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
  bool RemoveEntry(const QByteArray&, bool* removed, QString* error) override { return Fail(error, removed); }
  bool PutBan(const Ban&, QString* error) override { return Fail(error); }
  bool RemoveBan(const QByteArray&, const QByteArray&, bool* removed, QString* error) override {
    return Fail(error, removed);
  }
  bool AddMail(Mail*, QString* error) override { return Fail(error); }
  bool ClaimMail(qint64, qint64, qint64, bool* claimed, QString* error) override { return Fail(error, claimed); }
  bool ReleaseMail(qint64, QString* error) override { return Fail(error); }
  bool TakeMail(qint64, bool* taken, QString* error) override { return Fail(error, taken); }
  bool ChangedElsewhere() override { return false; }

private:
  bool Fail(QString* error, bool* done = nullptr) const {
    if (done) *done = false;
    if (error) *error = error_;
    return false;
  }

  QString error_;
};

struct Job {
  std::function<void(UsersStore&)> run;
  std::function<void()> then;
};

}  // namespace

struct ThreadedStoreAccess::Worker {
  QMutex mutex;
  QWaitCondition wake;
  std::deque<Job> jobs;   // guarded by mutex
  bool stopping = false;  // guarded by mutex
  std::unique_ptr<QThread> thread;

  void Loop(QObject* context, const QString& fileName, SqliteUsersStore::OpenMode mode,
            const std::function<void(const QString&)>& opened) {
    QString error;
    std::unique_ptr<UsersStore> store;
    if (auto sqlite = SqliteUsersStore::Open(fileName, mode, &error)) {
      sqlite->SetBusyTimeout(kBusyTimeoutMs);
      store = std::move(sqlite);
    } else {
      store = std::make_unique<UnopenedStore>(error);
    }
    // Posted to the context: if it is destroyed first, the call goes with it.
    if (opened)
      QMetaObject::invokeMethod(
          context, [opened, error] { opened(error); }, Qt::QueuedConnection);
    for (;;) {
      Job job;
      {
        QMutexLocker lock(&mutex);
        while (jobs.empty() && !stopping) wake.wait(&mutex);
        if (stopping) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      if (job.run) job.run(*store);
      job.run = nullptr;  // what it holds goes here, on the worker
      if (job.then) QMetaObject::invokeMethod(context, std::move(job.then), Qt::QueuedConnection);
    }
  }
};

ThreadedStoreAccess::ThreadedStoreAccess(const QString& fileName, SqliteUsersStore::OpenMode mode,
                                         std::function<void(const QString& error)> opened)
    : context_(std::make_unique<QObject>()), worker_(std::make_unique<Worker>()) {
  worker_->thread.reset(
      QThread::create([worker = worker_.get(), context = context_.get(), fileName, mode, opened = std::move(opened)] {
        worker->Loop(context, fileName, mode, opened);
      }));
  worker_->thread->setObjectName(QStringLiteral("users database"));
  worker_->thread->start();
}

ThreadedStoreAccess::~ThreadedStoreAccess() {
  std::deque<Job> dropped;
  {
    QMutexLocker lock(&worker_->mutex);
    worker_->stopping = true;
    dropped.swap(worker_->jobs);
    worker_->wake.wakeAll();
  }
  worker_->thread->wait();
  // The context goes after the thread: then() calls it posted are dropped with it.
  context_.reset();
}

void ThreadedStoreAccess::Run(std::function<void(UsersStore&)> job, std::function<void()> then) {
  QMutexLocker lock(&worker_->mutex);
  worker_->jobs.push_back({std::move(job), std::move(then)});
  worker_->wake.wakeOne();
}

}  // namespace keeper
