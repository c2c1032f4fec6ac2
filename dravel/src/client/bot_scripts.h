// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace keeper {
class Keeper;
}  // namespace keeper

namespace scripting {
class BotWatch;
class ScriptHost;
struct ScriptMessage;
}  // namespace scripting

namespace dravel {

class Mainfrm;

// The user's scripts: every *.js in the scripts folder of the user's data
// folder, run by one script host that sees every bot and its keeper. A
// script's print is a line of the bot whose handler ran (of the shown bot when
// none did), a problem a red line likewise. Nothing is made (no host, no
// storage in the users database) until there is a script to run; until then
// each bot is only watched, so that the first scripts see it as it is.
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
  // The scripts run in a runner program: the line saying how many loaded
  // comes once they have.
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
  // Loads them and says in one line of the shown bot how many loaded.
  void loadAndSay(const QString& what, const QStringList& files);
  void loaded(int count, int files);
  void sayLoaded(const QString& what, int loaded, int files);
  void createHost();
  void show(const scripting::ScriptMessage& message);
  QString shownFolder() const;  // the scripts folder as the chat view shows it

  Mainfrm& w;
  QString folder_;
  QStringList files_;
  QString loading_;  // what the line of the load under way begins with
  std::unique_ptr<scripting::ScriptHost> host_;
  std::map<qint16, std::unique_ptr<scripting::BotWatch>> watches_;  // until the host is made
};

}  // namespace dravel
