// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/script_runner.h"

#include "scripting/event_records.h"
#include "scripting/watchdog.h"
#include "scripting/overloaded.h"

#include "keeper/users_store_address.h"

#include <QJSValue>

#include <algorithm>

namespace scripting {

ScriptRunner::ScriptRunner(Output output)
    : m_output(std::move(output)), m_watchdog(std::make_unique<Watchdog>(std::chrono::milliseconds(250))) {
  // A single-shot timer with zero interval gathers several changed() calls into one state, sent
  // when the event loop next turns.
  m_flush.setSingleShot(true);
  m_flush.setInterval(0);
  QObject::connect(&m_flush, &QTimer::timeout, [this] {
    if (m_changed) sendState();
  });
}

// The engines are cleared first, so they go while the watchdog and storage they use through this
// host still exist.
ScriptRunner::~ScriptRunner() { m_engines.clear(); }

void ScriptRunner::handle(const protocol::ToRunner& message) {
  std::visit(Overloaded{
                 [&](const protocol::Load& m) { load(m); },
                 [&](const protocol::Snapshot& m) { m_bots[m.bot] = m.state; },
                 [&](const protocol::Event& m) { deliver(m.event); },
                 [&](const protocol::RunCommand& m) { runCommand(m); },
                 [&](const protocol::Ping& m) { m_output(protocol::Pong{m.serial}); },
                 [&](const protocol::Seed& m) {
                   QString error;
                   // The seed writes to the inner values directly, bypassing MirroredValues, so no
                   // ValueChanged is sent back; a failure is ignored.
                   m_memory.values.PutValue(m.script, m.key, m.value, &error);
                 },
             },
             message);
  // A pending state is sent at once after each message, so the flush timer finds nothing left to
  // send.
  if (m_changed) sendState();
}

void ScriptRunner::load(const protocol::Load& load) {
  m_engines.clear();
  // The watchdog gets at least 1 ms, while the engines keep the given limit for their messages.
  m_watchdog = std::make_unique<Watchdog>(std::chrono::milliseconds(std::max(load.limitMs, 1)));
  m_store.reset();
  if (!load.storageFile.isEmpty()) {
    QString error;
    // A file or a PostgreSQL server, as the keeper's.
    m_store = keeper::OpenUsersStore(load.storageFile, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    // When the store cannot be opened, StorageFailed is sent and values are kept in memory.
    if (!m_store) m_output(protocol::StorageFailed{error});
  }
  int loaded = 0;
  for (qsizetype i = 0; i < load.files.size(); ++i) {
    m_output(protocol::Loading{qint32(i)});
    auto engine = std::make_shared<ScriptEngine>(load.files[i], *this, load.limitMs);
    // In the list while it loads: its commands meet those of the scripts before it.
    m_engines.push_back(engine);
    if (engine->load()) {
      ++loaded;
    } else {
      // A script that failed to load is removed, so it takes no part in later command-name checks.
      std::erase(m_engines, engine);
    }
  }
  sendState();
  m_output(protocol::Loaded{loaded});
}

void ScriptRunner::deliver(const BotEvent& event) {
  // The bot's state is updated before any script hears the event, so getters called from handlers
  // see it.
  applyEvent(m_bots[event.bot], event);
  const std::optional<QVariantMap> record = eventRecord(event);
  // The loop runs over a copy, so the list stays stable while handlers run.
  const auto engines = m_engines;
  for (const auto& engine : engines) {
    if (!engine->listens(event.name)) continue;
    // An event with a record goes as an object; otherwise one with a user goes with the user's
    // fields, and the rest go as texts.
    if (record) {
      engine->recordEvent(event.name, event.bot, *record);
    } else if (event.user) {
      engine->userEvent(event.name, event.bot, *event.user, event.text ? QJSValue(*event.text) : QJSValue());
    } else {
      QJSValueList args;
      for (const QString& arg : event.args) args.append(arg);
      engine->plainEvent(event.name, event.bot, args);
    }
  }
}

void ScriptRunner::runCommand(const protocol::RunCommand& request) {
  QByteArray answer;
  const auto engines = m_engines;
  for (const auto& engine : engines) {
    // The first engine offering the command answers it. An Answer is always sent, and it is empty
    // when no engine offers the command.
    if (!engine->command(request.name)) continue;
    answer = engine->runCommand(request.name, request.bot, request.asker, request.args);
    break;
  }
  m_output(protocol::Answer{request.request, QString::fromUtf8(answer)});
}

void ScriptRunner::sendState() {
  m_changed = false;
  protocol::State state;
  for (const auto& engine : m_engines) {
    // Stopped engines are left out of both the running list and the commands.
    if (engine->stopped()) continue;
    state.running.append(engine->path());
    for (const keeper::ExtraCommand& c : engine->commands()) {
      state.commands.push_back({QString::fromUtf8(c.Name), c.Rank, QString::fromUtf8(c.Help)});
    }
  }
  m_output(state);
}

const BotState* ScriptRunner::bot(int id) const {
  const auto it = m_bots.find(id);
  return it == m_bots.end() ? nullptr : &it->second;
}

void ScriptRunner::say(int id, const QString& line) { m_output(protocol::Say{id, line}); }

void ScriptRunner::whisper(int id, const QString& name, const QString& line) {
  m_output(protocol::Whisper{id, name, line});
}

void ScriptRunner::command(int id, const QString& line) { m_output(protocol::Command{id, line}); }

void ScriptRunner::removal(int id, bool ban, const QString& name, const QString& reason) {
  m_output(protocol::Removal{id, ban, name, reason});
}

void ScriptRunner::friendsAndClan(const protocol::FriendsAndClanCall& call) { m_output(call); }

void ScriptRunner::report(const ScriptMessage& message) { m_output(protocol::Message{message}); }

void ScriptRunner::changed() {
  m_changed = true;
  m_flush.start();
}

keeper::ScriptValues& ScriptRunner::storage() {
  // The store's values are used when it has them; otherwise the in-memory values are used.
  if (m_store && m_store->Values()) return *m_store->Values();
  return m_memory;
}

QString ScriptRunner::commandOwner(const QString& name) const {
  for (const auto& engine : m_engines) {
    // The owner is the first engine that offers the name.
    if (engine->command(name)) return engine->name();
  }
  return {};
}

bool ScriptRunner::MirroredValues::GetValue(const QString& script, const QString& key, QString* value, bool* found,
                                            QString* error) {
  return values.GetValue(script, key, value, found, error);
}

bool ScriptRunner::MirroredValues::PutValue(const QString& script, const QString& key, const QString& value,
                                            QString* error) {
  // Only a successful write is mirrored out as ValueChanged.
  if (!values.PutValue(script, key, value, error)) return false;
  m_runner.m_output(protocol::ValueChanged{script, key, value});
  return true;
}

bool ScriptRunner::MirroredValues::RemoveValue(const QString& script, const QString& key, QString* error) {
  if (!values.RemoveValue(script, key, error)) return false;
  // A removal is mirrored as a ValueChanged without a value.
  m_runner.m_output(protocol::ValueChanged{script, key, std::nullopt});
  return true;
}

bool ScriptRunner::MirroredValues::ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) {
  return values.ValueUsage(script, keys, bytes, error);
}

}  // namespace scripting
