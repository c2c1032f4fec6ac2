// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <keeper/keeper.h>
#include <keeper/keeper_output.h>

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace keeper {
class StoreAccess;
class ThreadedStoreAccess;
}  // namespace keeper

namespace dravel {

class Mainfrm;

// The bots' channel keepers. A bot whose Keeper key is on gets one at Connect,
// on the users database that every bot shares: one connection on a thread of
// its own (keeper::ThreadedStoreAccess), made at the first keeper's start and
// handed to every keeper on the same file; the
// keeper is fed the bot's chat events, its lines go out through the bot's send
// queue (removals before chat), and each thing it does, or declines, is one
// line in the bot's view. The keeper runs once it has read the database (on
// that thread, so a Connect never waits for the file); a database that cannot
// be opened or read is one line in the bot's view, and the bot runs without
// its keeper until its next Connect.
class BotKeepers : public QObject {
  Q_OBJECT
public:
  explicit BotKeepers(Mainfrm& window);
  ~BotKeepers() override;

  // users.db in the user's data folder, beside the chat logs' folder.
  static QString defaultDatabase();
  QString database() const { return database_; }
  // For bots that start their keeper from now on.
  void setDatabase(const QString& file) { database_ = file; }

  // At Connect: starts the bot's keeper when its settings turn it on, stops it
  // when they turn it off, and gives a running one the bot's trigger and greeting.
  void configure(qint16 bot);
  // Options saved: a running keeper takes the new trigger and greeting at once,
  // and stops when the bot's Keeper key is now off.
  void settingsSaved(qint16 bot);

  // A line the owner typed for the bot. True when it was a command for the
  // bot's keeper: it is then not to be sent to the server.
  bool ownerLine(qint16 bot, const QString& line);

  // The bot's running keeper (it has read the database), or null.
  keeper::Keeper* keeperOf(qint16 bot) const;
  // The bot's keeper runs a command as the owner: the trigger, then `command`.
  // False when the bot has no keeper or the keeper does not know the command.
  bool ownerCommand(qint16 bot, const QString& command);

  // One line for the bot's view, for a notice of its keeper.
  static QString noticeText(const keeper::Notice& notice);

  // Looks at once for changes made elsewhere, as each keeper does when the
  // database says it changed.
  void refresh();

  // The database's thread that the keepers on database() share, opened on
  // first use, for the window's own reads and writes of that file.
  keeper::StoreAccess& access();

signals:
  // The bot's keeper started, or stopped (null): raised before a keeper goes.
  void keeperChanged(qint16 bot, keeper::Keeper* keeper);

private:
  class Link;
  void start(qint16 bot);
  void attach(qint16 bot, Link& link);
  void stop(qint16 bot);
  void show(qint16 bot, const keeper::Notice& notice);
  void keepConfig(qint16 bot, const keeper::KeeperConfig& config);
  void report(qint16 bot, const QString& problem);

  // The database's thread, shared by the keepers on database_ (each running
  // one holds it too, so that a change of file leaves theirs in place).
  std::shared_ptr<keeper::ThreadedStoreAccess> sharedAccess();

  Mainfrm& w;
  QString database_;
  std::shared_ptr<keeper::ThreadedStoreAccess> access_;
  QString accessFile_;
  QHash<qint16, Link*> links_;
  bool collecting_ = false;
  std::vector<keeper::Notice> collected_;
};

}  // namespace dravel
