// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_state.h"
#include "scripting/script_message.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class Quorvane;

namespace keeper {
class Keeper;
}  // namespace keeper

namespace scripting {

// Runs user scripts (JavaScript, one engine per file) for a host's bots, in a
// runner program of their own (quorvane-script-runner): a script that loops,
// exhausts its memory or crashes the engine costs only the scripts, never the
// bots' connections or the window. A script sees only the API made for it
// (docs/scripting.md): no files, no network, no processes. A handler or timer
// that runs longer than limitMs is interrupted and its script stopped until
// the next load. The host forwards the bots' events in order and carries out
// what the scripts send; it never waits for them.
class ScriptHost : public QObject {
  Q_OBJECT
public:
  struct Options {
    QString storageFile;  // the users database where storage.* keeps values; empty: in memory, for the host's life
    int limitMs = 250;    // a handler or timer running longer is interrupted
    qint64 memoryLimit = 512LL * 1024 * 1024;  // the runner's resident memory; beyond, it is ended and started again
    int stallMs = 5000;                        // a runner that does not answer for this long is ended and started again
    QString runner;  // the runner program; empty: the one beside this program, else the one built with it
  };
  explicit ScriptHost(Options options, QObject* parent = nullptr);
  ~ScriptHost() override;

  // Loads these files, one engine each, in a new runner in place of what ran:
  // old timers, handlers and commands go; bots and their connections are not
  // touched. Each file that fails to load is reported (message, Kind::Problem);
  // the others run. `loaded` tells how many did, once they have.
  void load(const QStringList& files);
  // The files given to the last load.
  QStringList files() const;
  // Those of them that run now: loaded, and not stopped since.
  QStringList running() const;

  // A bot the scripts see. id is the host's own number for it; `now` is what
  // the bot is at this moment (a BotWatch's state) when it was online before
  // the host knew it. The component may be deleted before removeBot: the bot
  // then sends nothing.
  void addBot(int id, Quorvane& component, const BotState& now = {});
  void removeBot(int id);
  // The bot's keeper (null: none now). Script commands (commands.add) run
  // through this keeper's trigger and rank rules; without a keeper they are not
  // available. The host never touches a keeper again once it is replaced, so a
  // host may delete a keeper after setKeeper(id, nullptr) or removeBot(id).
  void setKeeper(int id, keeper::Keeper* keeper);

  // The largest resident memory of a runner so far, in bytes.
  qint64 runnerPeakMemory() const;

signals:
  // A script's print or problem, or one about the runner (an empty script).
  // A host may reload from it, but must not delete the ScriptHost there
  // (deleteLater does).
  void message(const scripting::ScriptMessage& message);
  // The last load is done: `count` of `files` files run.
  void loaded(int count, int files);

private:
  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace scripting
