// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/chat_line.h"

#include <QDate>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QFile;

namespace dravel {

// Each bot's chat as UTF-8 text, one file per bot per day ("bot1-2025-06-01.txt"
// in the log folder), every history entry written as its plain text, so a line
// reads as the view shows it: "[13:05:09] Bob: hello". Writes are buffered; the
// owner flushes every few seconds, and closing flushes too.
class ChatLog {
public:
  explicit ChatLog(QString folder);
  ~ChatLog();

  // The folder the files go to: by default <user data folder>/logs.
  static QString defaultFolder();
  QString folder() const { return folder_; }
  void setFolder(const QString& folder);
  // The day that names the files; tests set a fixed one.
  void setToday(std::function<QDate()> today);

  static QString fileName(qint16 bot, QDate day);

  // Appends one history entry to the bot's file of today. When the file cannot
  // be opened or written, returns why, once: the bot's log then stays off until
  // the next day, another folder or a reset, so nothing fails again and again.
  std::optional<QString> write(qint16 bot, const ChatLine& entry);

  // Writes what is buffered to the files; a failure is returned as for write().
  std::optional<QString> flush(qint16 bot);
  // Closes the bot's file and forgets a failure: the next entry tries afresh.
  void reset(qint16 bot);

private:
  struct BotFile {
    QDate day;
    std::unique_ptr<QFile> file;
    bool failed = false;
  };
  std::optional<QString> failed(BotFile& f, const QString& path, const QString& reason);

  QString folder_;
  std::function<QDate()> today_;
  std::map<qint16, BotFile> files_;
};

}  // namespace dravel
