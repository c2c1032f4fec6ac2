#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace keeper {
class Keeper;
class SqliteUsersStore;
}  // namespace keeper

namespace scripting {
class ScriptHost;
struct ScriptMessage;
}  // namespace scripting

namespace dravel {

class Mainfrm;

// The user's scripts: every *.js in the scripts folder of the user's data
// folder, run by one script host that sees every bot and its keeper. A
// script's print is a line of the bot whose handler ran (of the shown bot when
// none did), a problem a red line likewise. Nothing is made (no host, no
// storage in the users database) until there is a script to run.
class BotScripts : public QObject {
  Q_OBJECT
public:
  explicit BotScripts(Mainfrm& window);
  ~BotScripts() override;

  // The scripts folder in the user's data folder, beside users.db.
  static QString defaultFolder();
  QString folder() const { return folder_; }
  void setFolder(const QString& folder) { folder_ = folder; }
  // These files in place of the folder's (the demo's --script).
  void setFiles(const QStringList& files) { files_ = files; }
  // What a load runs: the files given, else the folder's *.js by name.
  QStringList scriptFiles() const;

  // At start: loads the scripts, if any, and says nothing when there are none.
  void start();
  // Reload Scripts: loads them afresh in place of those running, connections
  // untouched, and says in one line how many loaded.
  void reload();

  // A bot the scripts see from now on.
  void botAdded(qint16 bot);
  // The bot's keeper started (or stopped: null); script commands run through it.
  void keeperChanged(qint16 bot, keeper::Keeper* keeper);

  // The running host, or null before the first script.
  scripting::ScriptHost* host() const { return host_.get(); }

private:
  // Loads the files; returns how many of them loaded.
  int load(const QStringList& files);
  // Loads them and says in one line of the shown bot how many loaded.
  void loadAndSay(const QString& what, const QStringList& files);
  void createHost();
  void show(const scripting::ScriptMessage& message);
  QString from() const;  // " from FOLDER" for the folder's scripts

  Mainfrm& w;
  QString folder_;
  QStringList files_;
  std::unique_ptr<keeper::SqliteUsersStore> store_;
  std::unique_ptr<scripting::ScriptHost> host_;  // goes first: its storage is store_
};

}  // namespace dravel
