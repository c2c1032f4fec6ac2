// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/chat_log.h"

#include "tools/local_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace dravel {

// Files are named by localDateNow until setToday replaces it.
ChatLog::ChatLog(QString folder) : folder_(std::move(folder)), today_(&localDateNow) {}

ChatLog::~ChatLog() = default;  // each file flushes as it closes

QString ChatLog::defaultFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("logs"));
}

// Clearing files_ closes every open file and forgets every failure, so each bot tries the new
// folder with its next entry.
void ChatLog::setFolder(const QString& folder) {
  files_.clear();
  folder_ = folder;
}

void ChatLog::setToday(std::function<QDate()> today) { today_ = std::move(today); }

QString ChatLog::fileName(qint16 bot, QDate day) {
  return QStringLiteral("bot%1-%2.txt").arg(bot).arg(day.toString(Qt::ISODate));
}

// Closing the file and setting failed makes the bot's later writes that day return nothing without
// retrying; the message is returned only this once.
std::optional<QString> ChatLog::failed(BotFile& f, const QString& path, const QString& reason) {
  f.failed = true;
  f.file.reset();
  return QCoreApplication::translate(
             "ChatLog",
             "Chat log not written: %1: %2. This bot's chat is not logged until tomorrow or until its "
             "settings are saved again.")
      .arg(QDir::toNativeSeparators(path), reason);
}

void ChatLog::reset(qint16 bot) { files_.erase(bot); }

std::optional<QString> ChatLog::write(qint16 bot, const ChatLine& entry) {
  BotFile& f = files_[bot];
  const QDate day = today_();
  // A new day flushes the old file, then replaces the whole record. That closes the old file and
  // clears failed, so a failure lasts only until the date changes.
  if (f.day != day) {
    if (f.file) f.file->flush();
    f = BotFile{day, nullptr, false};
  }
  if (f.failed) return std::nullopt;
  // The folder is made, and the file opened for appending, only when no file is open. A reset on
  // the same day therefore adds to the existing file.
  if (!f.file) {
    const QString path = QDir(folder_).filePath(fileName(bot, day));
    if (!QDir().mkpath(folder_))
      return failed(f, path, QCoreApplication::translate("ChatLog", "the folder cannot be made"));
    f.file = std::make_unique<QFile>(path);
    if (!f.file->open(QIODevice::WriteOnly | QIODevice::Append)) return failed(f, path, f.file->errorString());
  }
  QString text;
  for (const ChatRun& run : entry) text += run.text;
  // Runs are joined without their colours, and CR LF becomes LF, so "Bob: hi\r\n" is stored as
  // "Bob: hi\n".
  if (text.contains(u'\r')) text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  const QByteArray bytes = text.toUtf8();
  // A short write counts as a failure and turns the log off, just as a failure to open does.
  if (f.file->write(bytes) != bytes.size()) return failed(f, f.file->fileName(), f.file->errorString());
  return std::nullopt;
}

std::optional<QString> ChatLog::flush(qint16 bot) {
  const auto found = files_.find(bot);
  // A bot with no record, or whose file a failure has closed, has nothing to flush.
  if (found == files_.end() || !found->second.file) return std::nullopt;
  BotFile& f = found->second;
  if (!f.file->flush()) return failed(f, f.file->fileName(), f.file->errorString());
  return std::nullopt;
}

}  // namespace dravel
