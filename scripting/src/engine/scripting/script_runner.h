// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_state.h"
#include "scripting/runner_protocol.h"
#include "scripting/script_engine.h"

#include "keeper/script_values.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace keeper {
class UsersStore;
}

namespace scripting {

class Watchdog;

// The scripts of one host, in the runner program: their engines, the watchdog,
// the timers, a copy of each bot's state built from the events it is told, and
// the scripts' storage. It acts on the host's messages in order and gives back
// what the scripts do, through `output`.
class ScriptRunner final : public EngineHost {
public:
  using Output = std::function<void(const protocol::FromRunner&)>;
  explicit ScriptRunner(Output output);
  ~ScriptRunner() override;
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  void handle(const protocol::ToRunner& message);

  const BotState* bot(int id) const override;
  void say(int id, const QString& line) override;
  void whisper(int id, const QString& name, const QString& line) override;
  void command(int id, const QString& line) override;
  void removal(int id, bool ban, const QString& name, const QString& reason) override;
  void friendsAndClan(const protocol::FriendsAndClanCall& call) override;
  void report(const ScriptMessage& message) override;
  void changed() override;
  keeper::ScriptValues& storage() override;
  QString commandOwner(const QString& name) const override;
  Watchdog& watchdog() override { return *m_watchdog; }

private:
  // Values in memory, each change told to the host, which keeps them across runners.
  class MirroredValues final : public keeper::ScriptValues {
  public:
    explicit MirroredValues(ScriptRunner& runner) : m_runner(runner) {}
    keeper::MemoryScriptValues values;
    bool GetValue(const QString& script, const QString& key, QString* value, bool* found, QString* error) override;
    bool PutValue(const QString& script, const QString& key, const QString& value, QString* error) override;
    bool RemoveValue(const QString& script, const QString& key, QString* error) override;
    bool ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) override;

  private:
    ScriptRunner& m_runner;
  };

  void load(const protocol::Load& load);
  void deliver(const BotEvent& event);
  void runCommand(const protocol::RunCommand& request);
  void sendState();

  Output m_output;
  std::unique_ptr<Watchdog> m_watchdog;
  std::unique_ptr<keeper::UsersStore> m_store;
  MirroredValues m_memory{*this};
  std::vector<std::shared_ptr<ScriptEngine>> m_engines;
  std::map<int, BotState> m_bots;
  bool m_changed = false;
  QTimer m_flush;  // tells a change made between messages (a timer stopped its script)
};

}  // namespace scripting
