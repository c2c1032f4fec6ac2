#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class Quorvane;

namespace keeper {
class Keeper;
class ScriptValues;
}  // namespace keeper

namespace scripting {

// A line a script gave its host: print(...) output, or a problem (a file that did
// not load, an exception, a runaway handler stopped). The text may hold control
// characters that came from the server (a line break in a user's message): a
// host shows it escaped, on one line, as it shows the server's text.
struct ScriptMessage {
  enum class Kind { Print, Problem };
  Kind kind = Kind::Print;
  int bot = -1;    // the host's id of the bot concerned, -1 when none (a load error, top-level print)
  QString script;  // the file's name, as "dice.js"
  QString text;    // for a problem: "dice.js:12: ReferenceError: x is not defined" and the like
};

// Runs user scripts (JavaScript, one engine per file) for a host's bots, on the
// host's thread. A script sees only the API made for it (docs/scripting.md):
// no files, no network, no processes. A handler or timer that runs longer than
// limitMs is interrupted and its script stopped until the next load.
class ScriptHost : public QObject {
  Q_OBJECT
public:
  struct Options {
    keeper::ScriptValues* storage = nullptr;  // where storage.* keeps values; null: in memory, for the run
    int limitMs = 250;                        // a handler or timer running longer is interrupted
  };
  explicit ScriptHost(Options options, QObject* parent = nullptr);
  ~ScriptHost() override;

  // Loads these files, one engine each, in place of what was loaded: old timers,
  // handlers and commands go; bots and their connections are not touched.
  // Each file that fails to load is reported (message, Kind::Problem); the others run.
  // Returns how many loaded.
  int load(const QStringList& files);
  // The files given to the last load.
  QStringList files() const;
  // Those of them that run now: loaded, and not stopped since.
  QStringList running() const;

  // A bot the scripts see. id is the host's own number for it. The component
  // may be deleted before removeBot: the bot then sends nothing.
  void addBot(int id, Quorvane& component);
  void removeBot(int id);
  // The bot's keeper (null: none now). Script commands (commands.add) run
  // through this keeper's trigger and rank rules; without a keeper they are not
  // available. The host never touches a keeper again once it is replaced, so a
  // host may delete a keeper after setKeeper(id, nullptr) or removeBot(id).
  void setKeeper(int id, keeper::Keeper* keeper);

signals:
  // Delivered at once, from inside the script's call: a host may reload from
  // it, but must not delete the ScriptHost there (deleteLater does).
  void message(const scripting::ScriptMessage& message);

private:
  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace scripting

Q_DECLARE_METATYPE(scripting::ScriptMessage)
