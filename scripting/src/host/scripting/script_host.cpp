// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/script_host.h"

#include "scripting/bot_links.h"
#include "scripting/bot_state.h"
#include "scripting/chat_lines.h"
#include "scripting/runner_process.h"
#include "scripting/runner_protocol.h"
#include "scripting/overloaded.h"

#include "keeper/extra_commands.h"
#include "keeper/keeper.h"
#include "keeper/name_rules.h"
#include "settings/text_decoding.h"

#include <quorvane/quorvane.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

namespace scripting {

namespace {

constexpr int kFirstRestartMs = 1000;
constexpr int kLastRestartMs = 60 * 1000;
// A runner that lived this long has its next restart as soon as the first.
constexpr qint64 kSteadyMs = 60 * 1000;

QString runnerProgram(const QString& given) {
  if (!given.isEmpty()) return given;
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-script-runner");
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStringLiteral(QUORVANE_SCRIPT_RUNNER_BUILT);
}

bool isOneLine(const QString& line) { return chatLines(line) == QStringList{line}; }

// A script's call on the bot's friends or clan, checked again as the runner checked it.
void friendsAndClan(Quorvane& c, const protocol::FriendsAndClanCall& call) {
  using Action = protocol::FriendsAndClanCall::Action;
  const QByteArray subject = call.subject.toUtf8();
  if (call.action == Action::SetClanMotd) {
    // Servers do not answer a new message of the day: asking for it tells everyone it took.
    if (call.subject.size() <= call.kMaxMotd && oneLine(call.subject) == call.subject && c.SetClanMOTD(subject)) {
      c.RequestClanMOTD();
    }
    return;
  }
  if (call.action == Action::AnswerClanInvitation) {
    c.AnswerClanInvitation(call.number, call.accept);
    return;
  }
  if (!validUserName(call.subject)) return;
  switch (call.action) {
    case Action::AddFriend: c.AddFriend(subject); break;
    case Action::RemoveFriend: c.RemoveFriend(subject); break;
    case Action::PromoteFriend: c.PromoteFriend(subject); break;
    case Action::InviteToClan: c.InviteToClan(subject); break;
    case Action::RemoveClanMember: c.RemoveClanMember(subject); break;
    case Action::SetClanRank: c.SetClanRank(subject, call.number); break;
    case Action::SetClanMotd:
    case Action::AnswerClanInvitation: break;
  }
}

// Asks the server for what scripts see of a bot's friends and clan: the
// friends list once logged on, the clan's members and message of the day once
// it is told the bot's clan. The friends' states are then asked for as the
// component's FriendUpdateInterval says.
void askForFriendsAndClan(Quorvane& c, QObject& context) {
  QObject::connect(&c, &Quorvane::LoggedOnAs, &context, [&c] { c.RequestFriendsList(); });
  QObject::connect(&c, &Quorvane::ClanInfo, &context, [&c](const QByteArray& Tag) {
    if (Tag.isEmpty()) return;
    c.RequestClanMembers();
    c.RequestClanMOTD();
  });
}

}  // namespace

struct ScriptHost::Private {
  // A bot's script commands as its keeper sees them: the host's copy of the
  // runner's list. The keeper may keep it after the host let the bot go, or
  // after the host is gone: then it offers nothing.
  struct BotCommands final : keeper::ExtraCommands {
    QPointer<ScriptHost> host;
    int bot = -1;
    bool active = true;

    Private* live() const { return active && host ? host->d.get() : nullptr; }
    std::optional<keeper::ExtraCommand> FindCommand(const QByteArray& name) const override {
      if (Private* d = live()) {
        for (const protocol::ScriptCommand& c : d->commands) {
          if (c.name.toUtf8() == name) return keeper::ExtraCommand{c.name.toUtf8(), c.rank, c.help.toUtf8()};
        }
      }
      return std::nullopt;
    }
    std::vector<keeper::ExtraCommand> Commands() const override {
      std::vector<keeper::ExtraCommand> list;
      if (Private* d = live()) {
        for (const protocol::ScriptCommand& c : d->commands) list.push_back({c.name.toUtf8(), c.rank, c.help.toUtf8()});
      }
      return list;
    }
    void RunCommand(const QByteArray& name, const QByteArray& asker, int, bool owner, const QByteArray& args,
                    std::function<void(const QByteArray& answer)> answer) override {
      Private* d = live();
      if (!d) return answer({});
      d->runCommand(bot, name, asker, owner, args, std::move(answer));
    }
  };

  struct Bot {
    QPointer<Quorvane> component;
    BotState state;
    std::unique_ptr<QObject> links;  // the connections to the component go with it
    std::shared_ptr<BotCommands> commands;
  };

  ScriptHost* q = nullptr;
  Options options;
  QString program;
  std::map<int, Bot> bots;
  QStringList files;
  QSet<int> excluded;  // files that ended a runner while they loaded
  QList<int> sent;     // for each file of the runner's load, its index in files
  RunnerProcess* runner = nullptr;
  int generation = 0;        // of the runner: what an old one says is not heard
  int loadingIndex = -1;     // in files, while the runner loads it
  bool loadPending = false;  // `loaded` is still to be told
  QStringList running;
  std::vector<protocol::ScriptCommand> commands;
  std::map<qint64, std::function<void(const QByteArray&)>> answers;
  qint64 nextRequest = 1;
  QHash<std::pair<QString, QString>, QString> memory;  // values, when the runner keeps them in memory
  QTimer restart;
  int restartMs = kFirstRestartMs;
  qint64 peakMemory = 0;
  bool storageFailed = false;

  Private(ScriptHost* host, Options o) : q(host), options(std::move(o)), program(runnerProgram(options.runner)) {
    restart.setSingleShot(true);
    QObject::connect(&restart, &QTimer::timeout, q, [this] { startRunner(); });
  }

  void startRunner();
  void retireRunner();
  void ended(const QString& why);
  void heard(const protocol::FromRunner& message);
  void deliver(const BotEvent& event);
  void runCommand(int bot, const QByteArray& name, const QByteArray& asker, bool owner, const QByteArray& args,
                  std::function<void(const QByteArray&)> answer);
  void send(const protocol::ToRunner& message) {
    if (runner) runner->send(message);
  }
  Quorvane* component(int id) {
    const auto it = bots.find(id);
    return it == bots.end() ? nullptr : it->second.component.data();
  }
  void report(const QString& script, const QString& text) {
    emit q->message({ScriptMessage::Kind::Problem, -1, script, text});
  }
};

void ScriptHost::Private::retireRunner() {
  ++generation;
  if (runner) {
    peakMemory = std::max(peakMemory, runner->peakMemory());
    runner->forget();
    runner->deleteLater();  // it may be telling a message now; at the latest it goes with the host
    runner = nullptr;
  }
  restart.stop();
  loadingIndex = -1;
  running.clear();
  commands.clear();
  // Commands asked of it answer nothing.
  auto unanswered = std::move(answers);
  answers.clear();
  for (auto& [request, answer] : unanswered) answer({});
}

void ScriptHost::Private::startRunner() {
  retireRunner();
  protocol::Load load{options.limitMs, options.storageFile, {}};
  sent.clear();
  for (int i = 0; i < files.size(); ++i) {
    if (excluded.contains(i)) continue;
    sent.append(i);
    load.files.append(files[i]);
  }
  if (load.files.isEmpty()) {
    if (std::exchange(loadPending, false)) emit q->loaded(0, int(files.size()));
    return;
  }
  const int mine = generation;
  runner = new RunnerProcess(
      program, {options.memoryLimit, options.stallMs},
      [this, mine](const protocol::FromRunner& message) {
        if (mine == generation) heard(message);
      },
      [this, mine](const QString& why) {
        if (mine == generation) ended(why);
      });
  runner->setParent(q);
  // Each file may take its limit to load before the runner answers again.
  runner->setStallMs(options.stallMs + int(load.files.size()) * options.limitMs);
  for (auto it = memory.constBegin(); it != memory.constEnd(); ++it) {
    send(protocol::Seed{it.key().first, it.key().second, it.value()});
  }
  for (const auto& [id, bot] : bots) send(protocol::Snapshot{id, bot.state});
  send(load);
}

void ScriptHost::Private::ended(const QString& why) {
  const QPointer<ScriptHost> alive = q;
  const int culprit = loadingIndex;
  const qint64 lived = runner ? runner->age() : 0;
  retireRunner();
  if (culprit >= 0) {
    // The file it was loading is left out from now on; the others start again at once.
    excluded.insert(culprit);
    const QString name = QFileInfo(files[culprit]).fileName();
    report(name, QStringLiteral("%1: not loaded: the script runner %2 while loading it").arg(name, why));
    if (alive) startRunner();
    return;
  }
  if (lived > kSteadyMs) restartMs = kFirstRestartMs;
  report(
      {},
      QStringLiteral("Scripts: the script runner %1; the scripts start again in %2 s").arg(why).arg(restartMs / 1000));
  if (!alive) return;
  restart.start(restartMs);
  restartMs = std::min(restartMs * 2, kLastRestartMs);
}

void ScriptHost::Private::heard(const protocol::FromRunner& message) {
  std::visit(
      Overloaded{
          [&](const protocol::Message& m) {
            ScriptMessage shown = m.message;
            if (shown.bot != -1 && !bots.contains(shown.bot)) shown.bot = -1;
            emit q->message(shown);
          },
          // What the runner asks is checked again here: one line each, and
          // what is said leaves as chat, never as a server command.
          [&](const protocol::Say& m) {
            Quorvane* c = component(m.bot);
            if (c && isOneLine(m.line) && maySay(m.line)) c->SendChat(m.line.toUtf8());
          },
          [&](const protocol::Whisper& m) {
            Quorvane* c = component(m.bot);
            if (c && validUserName(m.name) && isOneLine(m.line)) {
              c->SendChat("/w " + keeper::CommandTarget(m.name.toUtf8()) + ' ' + m.line.toUtf8());
            }
          },
          [&](const protocol::Command& m) {
            Quorvane* c = component(m.bot);
            if (c && isOneLine(m.line)) c->Send(m.line.toUtf8());
          },
          [&](const protocol::Removal& m) {
            Quorvane* c = component(m.bot);
            if (!c || !validUserName(m.name)) return;
            QByteArray line = (m.ban ? "/ban " : "/kick ") + keeper::CommandTarget(m.name.toUtf8());
            const QString why = scripting::oneLine(m.reason).trimmed();
            if (!why.isEmpty()) line += ' ' + why.toUtf8();
            c->SendRemoval(m.name.toUtf8(), line);
          },
          [&](const protocol::State& m) {
            running = m.running;
            commands = m.commands;
          },
          [&](const protocol::Loading& m) { loadingIndex = sent.value(m.index, -1); },
          [&](const protocol::Loaded& m) {
            loadingIndex = -1;
            if (runner) runner->setStallMs(options.stallMs);
            if (std::exchange(loadPending, false)) emit q->loaded(m.count, int(files.size()));
          },
          [&](const protocol::Answer& m) {
            const auto it = answers.find(m.request);
            if (it == answers.end()) return;
            auto answer = std::move(it->second);
            answers.erase(it);
            answer(m.text.toUtf8());
          },
          [&](const protocol::Pong&) {},
          [&](const protocol::StorageFailed& m) {
            // Told once: each runner after it finds the same file.
            if (!std::exchange(storageFailed, true)) {
              report({},
                     QStringLiteral("Scripts: %1. What scripts store lasts until the program closes.").arg(m.error));
            }
          },
          [&](const protocol::FriendsAndClanCall& m) {
            if (Quorvane* c = component(m.bot)) friendsAndClan(*c, m);
          },
          [&](const protocol::ValueChanged& m) {
            if (m.value) {
              memory.insert({m.script, m.key}, *m.value);
            } else {
              memory.remove({m.script, m.key});
            }
          },
      },
      message);
}

void ScriptHost::Private::deliver(const BotEvent& event) {
  const auto it = bots.find(event.bot);
  if (it == bots.end()) return;
  applyEvent(it->second.state, event);
  send(protocol::Event{event});
}

void ScriptHost::Private::runCommand(int bot, const QByteArray& name, const QByteArray& asker, bool owner,
                                     const QByteArray& args, std::function<void(const QByteArray&)> answer) {
  if (!runner) return answer({});
  // The owner at the host's input is a user with no name.
  ChannelUser user;
  if (!owner) {
    const auto it = bots.find(bot);
    const ChannelUser* known = it == bots.end() ? nullptr : it->second.state.find(dravel::decodeText(asker));
    user = known ? *known : ChannelUser{dravel::decodeText(asker), {}, 0, 0, {}};
  }
  const qint64 request = nextRequest++;
  answers[request] = std::move(answer);
  send(protocol::RunCommand{request, bot, QString::fromUtf8(name), user, dravel::decodeText(args)});
}

ScriptHost::ScriptHost(Options options, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(this, std::move(options))) {
  qRegisterMetaType<scripting::ScriptMessage>();
}

ScriptHost::~ScriptHost() {
  // Keepers that outlive the host find its commands gone.
  for (auto& [id, bot] : d->bots) {
    if (bot.commands) bot.commands->active = false;
  }
  d->retireRunner();
}

void ScriptHost::load(const QStringList& files) {
  d->files = files;
  d->excluded.clear();
  d->loadPending = true;
  d->restartMs = kFirstRestartMs;
  d->startRunner();
}

QStringList ScriptHost::files() const { return d->files; }

QStringList ScriptHost::running() const { return d->running; }

qint64 ScriptHost::runnerPeakMemory() const { return std::max(d->peakMemory, d->runner ? d->runner->peakMemory() : 0); }

void ScriptHost::addBot(int id, Quorvane& component, const BotState& now) {
  removeBot(id);
  Private::Bot& bot = d->bots[id];
  bot.component = &component;
  bot.state = now;
  d->send(protocol::Snapshot{id, bot.state});
  bot.links = linkBot(
      id, component,
      [this, id]() -> const BotState* {
        const auto it = d->bots.find(id);
        return it == d->bots.end() ? nullptr : &it->second.state;
      },
      [this](const BotEvent& event) { d->deliver(event); });
  askForFriendsAndClan(component, *bot.links);
  // Online before the host knew it: what it would have asked at logon is asked now.
  if (!now.name.isEmpty()) component.RequestFriendsList();
  if (!now.clanTag.isEmpty()) {
    component.RequestClanMembers();
    component.RequestClanMOTD();
  }
}

void ScriptHost::removeBot(int id) {
  const auto it = d->bots.find(id);
  if (it == d->bots.end()) return;
  if (it->second.commands) it->second.commands->active = false;
  d->bots.erase(it);
  d->send(protocol::Snapshot{id, {}});
}

void ScriptHost::setKeeper(int id, keeper::Keeper* keeper) {
  const auto it = d->bots.find(id);
  if (it == d->bots.end()) return;
  Private::Bot& bot = it->second;
  // The old keeper may be gone already: it is not touched, its commands just fall silent.
  if (bot.commands) bot.commands->active = false;
  bot.commands.reset();
  if (!keeper) return;
  bot.commands = std::make_shared<Private::BotCommands>();
  bot.commands->host = this;
  bot.commands->bot = id;
  keeper->SetExtraCommands(bot.commands);
}

}  // namespace scripting
