// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_state.h"
#include "scripting/runner_protocol.h"
#include "scripting/script_message.h"

#include "keeper/extra_commands.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QJSEngine;
class QTimer;

namespace keeper {
class ScriptValues;
}

namespace scripting {

class ScriptApi;
class Watchdog;

// What an engine asks of the runner that holds it. What a script sends has
// been checked: one line each, a say no server command, a name a user name.
class EngineHost {
public:
  virtual ~EngineHost() = default;
  virtual const BotState* bot(int id) const = 0;
  virtual void say(int id, const QString& line) = 0;
  virtual void whisper(int id, const QString& name, const QString& line) = 0;
  virtual void command(int id, const QString& line) = 0;
  virtual void removal(int id, bool ban, const QString& name, const QString& reason) = 0;
  virtual void friendsAndClan(const protocol::FriendsAndClanCall& call) = 0;
  virtual void report(const ScriptMessage& message) = 0;
  // What runs, or the commands offered, changed.
  virtual void changed() = 0;
  virtual keeper::ScriptValues& storage() = 0;
  // The script that offers this command (a lower-case name), if any does.
  virtual QString commandOwner(const QString& name) const = 0;
  virtual Watchdog& watchdog() = 0;
};

// One script file in an engine of its own. Once a call into it runs past the
// limit, or it fails to load, it is stopped: its timers and commands go and it
// hears nothing more.
class ScriptEngine : public std::enable_shared_from_this<ScriptEngine> {
public:
  // The most lines (prints and problems) a script gives its host in a second;
  // more are dropped, and one line says so.
  static constexpr int kMessagesPerSecond = 20;
  static constexpr int kMaxTimers = 1000;
  static constexpr int kMinIntervalMs = 10;
  static constexpr qsizetype kMaxKey = 256;
  static constexpr qsizetype kMaxValue = 64 * 1024;
  static constexpr qsizetype kMaxPrint = 2000;
  // The longest text one call sends (say, whisper, command), and the most commands a script adds.
  static constexpr qsizetype kMaxSent = 64 * 1024;
  static constexpr int kMaxCommands = 1000;
  // What one script keeps in storage, keys and values together (UTF-8 bytes).
  static constexpr qint64 kMaxStoredBytes = 1024 * 1024;
  static constexpr qint64 kMaxStoredKeys = 10000;
  // The longest answer a command gives; the keeper answers its first ten lines.
  static constexpr qsizetype kMaxAnswer = 10 * 1000;
  // The most lines a script sends in a second, all bots together: far above
  // what the flood rule lets leave, far below what would bury the send queue.
  static constexpr int kLinesPerSecond = 50;

  ScriptEngine(QString path, EngineHost& host, int limitMs);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Reads and runs the file; false (reported) when it did not load.
  bool load();

  const QString& path() const { return m_path; }
  const QString& name() const { return m_name; }
  bool stopped() const { return m_stopped; }
  bool listens(const QString& event) const { return !m_stopped && m_events.contains(event); }

  // Events: one with a user (and a text, or undefined), or one with texts only.
  void userEvent(const QString& event, int bot, const ChannelUser& user, const QJSValue& text);
  void plainEvent(const QString& event, int bot, const QJSValueList& args);
  // An event whose handlers get the bot and one object.
  void recordEvent(const QString& event, int bot, const QVariantMap& record);

  std::optional<keeper::ExtraCommand> command(const QString& name) const;
  std::vector<keeper::ExtraCommand> commands() const;
  // Runs a command's handler; the answer, or empty.
  QByteArray runCommand(const QString& name, int bot, const ChannelUser& asker, const QString& args);

private:
  friend class ScriptApi;

  // Calls into the script under the watchdog; the result, undefined when it
  // failed. An error is described under the same watch: its toString and
  // stack are the script's to replace.
  QJSValue call(QJSValue function, const QJSValueList& args, int bot);
  // Runs what reads script values (the call itself, describing an error) under the watchdog.
  template <typename Work>
  bool watched(Work work);
  void stop(const QString& why);
  void say(int bot, const QString& text, int which);
  void problem(const QJSValue& error);
  void message(ScriptMessage::Kind kind, const QString& text);
  QString describe(const QJSValue& error) const;
  void startTimer(int id, double ms, bool repeat);
  void stopTimer(int id);
  void dropTimers();
  void throwError(const QString& text);
  // Takes n lines from this second's allowance; false (and a thrown error) when they do not fit.
  bool mayOnlySend(int n, const char* what);

  QString m_path;
  QString m_name;  // the file's name, as "dice.js"
  QString m_url;   // the name the engine runs it under
  EngineHost& m_host;
  int m_limitMs;
  std::unique_ptr<QJSEngine> m_engine;
  std::unique_ptr<ScriptApi> m_api;
  QJSValue m_calls;  // what the prelude returned
  QJSValue m_userCall, m_plainCall, m_timerCall, m_commandCall;
  QSet<QString> m_events;
  std::map<int, std::unique_ptr<QTimer>> m_timers;
  struct Command {
    QString name;
    int rank = 0;
    QString help;
  };
  std::map<QString, Command> m_commands;
  bool m_stopped = false;
  int m_depth = 0;
  int m_currentBot = -1;
  QTimer* m_firing = nullptr;  // the timer whose handler runs
  QElapsedTimer m_window;
  int m_messagesInWindow = 0;
  QElapsedTimer m_sendWindow;
  int m_linesInWindow = 0;
};

}  // namespace scripting
