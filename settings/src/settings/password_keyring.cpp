// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/password_keyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QFileInfo>

namespace dravel {

namespace {

const QString kService = QStringLiteral("Dravel");

// Starts the job and hands its answer to `done` when it finishes; the job deletes itself.
void run(QKeychain::Job* job, const QString& entry, QObject* context, KeyringDone done) {
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(entry);
  QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* finished) {
    KeyringAnswer answer;
    answer.ok = finished->error() == QKeychain::NoError;
    answer.missing = finished->error() == QKeychain::EntryNotFound;
    if (!answer.ok) answer.error = finished->errorString();
    if (answer.ok) {
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) answer.password = read->textData();
    }
    done(answer);
  });
  job->start();
}

}  // namespace

QString keyringEntry(const QString& iniFileName, int bot) {
  const QFileInfo file(iniFileName);
  const QString path = file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
  return QStringLiteral("%1 [%2]").arg(path).arg(bot);
}

void readKeyringPassword(const QString& entry, QObject* context, KeyringDone done) {
  run(new QKeychain::ReadPasswordJob(kService), entry, context, std::move(done));
}

void writeKeyringPassword(const QString& entry, const QString& password, QObject* context, KeyringDone done) {
  auto* job = new QKeychain::WritePasswordJob(kService);
  job->setTextData(password);
  run(job, entry, context, std::move(done));
}

void deleteKeyringPassword(const QString& entry, QObject* context, KeyringDone done) {
  run(new QKeychain::DeletePasswordJob(kService), entry, context, std::move(done));
}

KeyringAnswer readKeyringPasswordAndWait(const QString& entry) {
  QEventLoop loop;
  KeyringAnswer answer;
  bool answered = false;
  readKeyringPassword(entry, &loop, [&](const KeyringAnswer& a) {
    answer = a;
    answered = true;
    loop.quit();
  });
  if (!answered) loop.exec();  // a job may also finish while it starts
  return answer;
}

}  // namespace dravel
