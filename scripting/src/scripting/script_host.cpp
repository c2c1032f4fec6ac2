/*
 * Connects each bot's component signals to the loaded script engines and serves those engines as
 * their EngineHost. A signal first updates the bot's BotState in `link`'s handlers and is then
 * dispatched to every engine that listens to that event, so handlers see the channel list already
 * changed. Engines call back through the overrides for bot state, sending, reports, storage,
 * command owners and the shared watchdog. A keeper reaches script commands through a per-bot
 * BotCommands, which is switched off when the bot, its keeper or the host goes. `load` replaces
 * the whole engine list in file order.
 */
#include "scripting/script_host.h"

#include "scripting/bot_state.h"
#include "scripting/script_engine.h"
#include "scripting/watchdog.h"

#include "keeper/keeper.h"
#include "keeper/script_values.h"
#include "settings/text_decoding.h"

#include <quorvane/quorvane.h>

#include <QJSValue>
#include <QPointer>

#include <algorithm>
#include <map>

namespace scripting {

namespace {

// Every name, channel and message handed to scripts passes through this decoding of the bot's raw
// bytes.
QString text(const QByteArray& bytes) { return dravel::decodeText(bytes); }

}  // namespace

// `load` gives each ScriptEngine `*d`, so engines reach bots, storage and the watchdog through
// these overrides.
struct ScriptHost::Private final : EngineHost {
  // A bot's script commands as its keeper sees them. The keeper may keep it
  // after the host let the bot go, or after the host is gone: then it offers nothing.
  struct BotCommands final : keeper::ExtraCommands {
    // Becomes null when the ScriptHost is destroyed, so a keeper that outlives the host gets
    // nothing from `live()`.
    QPointer<ScriptHost> host;
    int bot = -1;
    // Cleared by removeBot, setKeeper and the destructor and never set again; a new keeper gets a
    // new BotCommands instead.
    bool active = true;

    // Both tests are needed: `active` covers a bot or keeper replaced while the host lives, `host`
    // covers the host itself being gone.
    Private* live() const { return active && host ? host->d.get() : nullptr; }
    std::optional<keeper::ExtraCommand> FindCommand(const QByteArray& name) const override {
      Private* d = live();
      if (!d) return std::nullopt;
      // The first engine in load order that has the name wins, so a later file's command of the
      // same name is never found here.
      for (const auto& engine : d->engines) {
        if (auto command = engine->command(QString::fromUtf8(name))) return command;
      }
      return std::nullopt;
    }
    std::vector<keeper::ExtraCommand> Commands() const override {
      std::vector<keeper::ExtraCommand> list;
      if (Private* d = live()) {
        for (const auto& engine : d->engines) {
          for (keeper::ExtraCommand& command : engine->commands()) list.push_back(std::move(command));
        }
      }
      return list;
    }
    void RunCommand(const QByteArray& name, const QByteArray& asker, int, bool owner, const QByteArray& args,
                    Answer answer) override {
      // The int argument is not used, and the answer is given before RunCommand returns.
      answer(run(name, asker, owner, args));
    }
    QByteArray run(const QByteArray& name, const QByteArray& asker, bool owner, const QByteArray& args) {
      Private* d = live();
      if (!d) return {};
      const auto engines = d->engines;  // a reload meanwhile leaves these alive until the call is over
      for (const auto& engine : engines) {
        if (!engine->command(QString::fromUtf8(name))) continue;
        // The owner at the host's input is a user with no name.
        ChannelUser user;
        if (!owner) {
          // A named asker is looked up in the bot's channel list so the script sees their flags,
          // ping and product; an unknown asker gets only the name, with zero flags and ping.
          const BotState* state = d->state(bot);
          const ChannelUser* known = state ? state->find(text(asker)) : nullptr;
          user = known ? *known : ChannelUser{text(asker), {}, 0, 0, {}};
        }
        // The same first-owner rule as FindCommand; a name no engine owns yields an empty answer.
        return engine->runCommand(QString::fromUtf8(name), bot, user, text(args));
      }
      return {};
    }
  };

  struct Bot {
    QPointer<Quorvane> component;
    BotState state;
    std::unique_ptr<QObject> links;  // the connections to the component go with it
    // Null while the bot has no keeper.
    std::shared_ptr<BotCommands> commands;
  };

  ScriptHost* q = nullptr;
  Options options;
  // Holds storage values when options give none.
  keeper::MemoryScriptValues memory;
  // One watchdog shared by all engines; the constructor raises a limitMs of 0 or below to 1 ms.
  Watchdog dog;
  // Shared so that dispatch and run can keep engines alive across a reload that clears this
  // vector.
  std::vector<std::shared_ptr<ScriptEngine>> engines;
  QStringList files;
  // Erasing a Bot destroys its `links`, which ends all of that bot's signal connections.
  std::map<int, Bot> bots;

  Private(ScriptHost* host, Options o) : q(host), options(o), dog(std::chrono::milliseconds(std::max(o.limitMs, 1))) {}

  BotState* state(int id) { return const_cast<BotState*>(bot(id)); }

  const BotState* bot(int id) const override {
    const auto it = bots.find(id);
    return it == bots.end() ? nullptr : &it->second.state;
  }
  // A component deleted before removeBot leaves the QPointer null, so this and the two sends below
  // do nothing.
  void send(int id, const QByteArray& line) override {
    const auto it = bots.find(id);
    if (it != bots.end() && it->second.component) it->second.component->SendChat(line);
  }
  void sendCommand(int id, const QByteArray& line) override {
    const auto it = bots.find(id);
    if (it != bots.end() && it->second.component) it->second.component->Send(line);
  }
  void sendRemoval(int id, const QByteArray& user, const QByteArray& line) override {
    const auto it = bots.find(id);
    if (it != bots.end() && it->second.component) it->second.component->SendRemoval(user, line);
  }
  void report(const ScriptMessage& message) override { emit q->message(message); }
  keeper::ScriptValues& storage() override { return options.storage ? *options.storage : memory; }
  // The same first-in-load-order rule as FindCommand.
  QString commandOwner(const QString& name) const override {
    for (const auto& engine : engines) {
      if (engine->command(name)) return engine->name();
    }
    return {};
  }
  Watchdog& watchdog() override { return dog; }

  // Hands an event to every script that listens to it. The list is copied: a
  // host may reload from a message; the old engines stay alive until the event
  // is over, but hear no more of it.
  template <typename Deliver>
  void dispatch(const QString& event, Deliver deliver) {
    const auto running = engines;
    for (const auto& engine : running) {
      if (engine->listens(event) && std::find(engines.begin(), engines.end(), engine) != engines.end()) {
        deliver(*engine);
      }
    }
  }

  // Lets talk, emote and whisper skip decoding and the list lookup when no script listens.
  bool listened(const QString& event) const {
    for (const auto& engine : engines) {
      if (engine->listens(event)) return true;
    }
    return false;
  }

  void userEvent(int id, const QString& event, const ChannelUser& user, const QJSValue& message = {}) {
    dispatch(event, [&](ScriptEngine& engine) { engine.userEvent(event, id, user, message); });
  }
  void plainEvent(int id, const QString& event, const QJSValueList& args) {
    dispatch(event, [&](ScriptEngine& engine) { engine.plainEvent(event, id, args); });
  }

  // A user as the bot's channel list knows them, with what the event says.
  ChannelUser userOf(int id, const QByteArray& username, qint32 flags, qint32 ping) {
    // Product and message come from the list; name, flags and ping from the event. A known user
    // with ping 30 and a FlagsUpdate carrying 40 yields ping 40 and the known product.
    ChannelUser user;
    if (const BotState* s = state(id); s) {
      if (const ChannelUser* known = s->find(text(username))) user = *known;
    }
    user.name = text(username);
    user.flags = flags;
    user.ping = ping;
    return user;
  }

  void link(int id, Quorvane& c);
};

void ScriptHost::Private::link(int id, Quorvane& c) {
  // `addBot` creates the entry and its `links` before calling this, so every connection below has
  // a context that ends with the Bot.
  QObject* links = bots[id].links.get();
  // Events the host makes up with SimulateEvent are not given to scripts: they
  // act on what the server says, as the keeper does.
  const auto listed = [this, id](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                                 const QByteArray& Product) {
    // The user is put into the list before the event, so a "user" or "join" handler already finds
    // them there.
    ChannelUser user{text(Username), text(Product), flags, Ping, text(Message)};
    if (BotState* s = state(id)) s->put(user);
    return user;
  };
  QObject::connect(&c, &Quorvane::LoggedOnAs, links,
                   [this, id](const QByteArray& Username, const QByteArray&, const QByteArray&) {
                     // The bot's name is set before scripts hear "loggedOn".
                     if (BotState* s = state(id)) s->name = text(Username);
                     plainEvent(id, QStringLiteral("loggedOn"), {text(Username)});
                   });
  QObject::connect(&c, &Quorvane::JoinedChannel, links,
                   [this, id](const QByteArray& ChannelName, qint32, bool SimulatedEvent) {
                     if (SimulatedEvent) return;
                     if (BotState* s = state(id)) {
                       s->channel = text(ChannelName);
                       // Joining a channel empties the list; the UserInChannel events that follow
                       // refill it.
                       s->clear();
                     }
                     plainEvent(id, QStringLiteral("channel"), {text(ChannelName)});
                   });
  QObject::connect(&c, &Quorvane::UserInChannel, links,
                   [this, id, listed](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                                      const QByteArray& Product, bool SimulatedEvent) {
                     if (SimulatedEvent) return;
                     userEvent(id, QStringLiteral("user"), listed(Username, flags, Message, Ping, Product));
                   });
  QObject::connect(&c, &Quorvane::UserJoins, links,
                   [this, id, listed](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                                      const QByteArray& Product, bool SimulatedEvent) {
                     if (SimulatedEvent) return;
                     userEvent(id, QStringLiteral("join"), listed(Username, flags, Message, Ping, Product));
                   });
  QObject::connect(&c, &Quorvane::UserLeaves, links,
                   [this, id](const QByteArray& Username, qint32 flags, bool SimulatedEvent) {
                     if (SimulatedEvent) return;
                     // The user as last known: a leave carries no ping.
                     BotState* s = state(id);
                     const ChannelUser* known = s ? s->find(text(Username)) : nullptr;
                     ChannelUser user = userOf(id, Username, flags, known ? known->ping : 0);
                     // Removed before "leave" is dispatched, so the handler no longer finds the
                     // user in the list.
                     if (s) s->remove(user.name);
                     userEvent(id, QStringLiteral("leave"), user);
                   });
  QObject::connect(
      &c, &Quorvane::FlagsUpdate, links,
      [this, id](const QByteArray& Username, qint32 flags, const QByteArray&, qint32 Ping, bool SimulatedEvent) {
        if (SimulatedEvent) return;
        const ChannelUser user = userOf(id, Username, flags, Ping);
        // Only a user already listed is updated; flags for an unlisted user do not add them.
        if (BotState* s = state(id); s && s->find(user.name)) s->put(user);
        userEvent(id, QStringLiteral("flags"), user);
      });
  QObject::connect(&c, &Quorvane::UserTalk, links,
                   [this, id](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                              bool SimulatedEvent) {
                     if (SimulatedEvent || !listened(QStringLiteral("talk"))) return;
                     userEvent(id, QStringLiteral("talk"), userOf(id, Username, flags, Ping), text(Message));
                   });
  QObject::connect(
      &c, &Quorvane::UserEmote, links,
      [this, id](const QByteArray& Username, qint32 flags, const QByteArray& Message, bool SimulatedEvent) {
        if (SimulatedEvent || !listened(QStringLiteral("emote"))) return;
        userEvent(id, QStringLiteral("emote"), userOf(id, Username, flags, 0), text(Message));
      });
  QObject::connect(
      &c, &Quorvane::WhisperFromUser, links,
      [this, id](const QByteArray& Username, qint32 flags, const QByteArray& Message, bool SimulatedEvent) {
        if (SimulatedEvent || !listened(QStringLiteral("whisper"))) return;
        userEvent(id, QStringLiteral("whisper"), userOf(id, Username, flags, 0), text(Message));
      });
  QObject::connect(&c, &Quorvane::ServerInfo, links, [this, id](const QByteArray& Message, bool SimulatedEvent) {
    if (!SimulatedEvent) plainEvent(id, QStringLiteral("info"), {text(Message)});
  });
  QObject::connect(&c, &Quorvane::ServerError, links, [this, id](const QByteArray& Message, bool SimulatedEvent) {
    if (!SimulatedEvent) plainEvent(id, QStringLiteral("error"), {text(Message)});
  });
  // This signal carries no simulated flag, so it always reaches scripts.
  QObject::connect(&c, &Quorvane::LogonFailed, links,
                   [this, id](const QByteArray& Reason, const QByteArray& Description) {
                     plainEvent(id, QStringLiteral("logonFailed"), {text(Reason), text(Description)});
                   });
  QObject::connect(&c, &Quorvane::BnetDisconnected, links, [this, id] {
    // A disconnect leaves the bot in no channel with an empty list.
    if (BotState* s = state(id)) {
      s->channel.clear();
      s->clear();
    }
    plainEvent(id, QStringLiteral("disconnected"), {});
  });
}

ScriptHost::ScriptHost(Options options, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(this, options)) {
  // Registered so ScriptMessage can travel through queued signal connections.
  qRegisterMetaType<scripting::ScriptMessage>();
}

ScriptHost::~ScriptHost() {
  // Keepers that outlive the host find its commands gone.
  for (auto& [id, bot] : d->bots) {
    // Done while `d` still exists, so keepers holding a BotCommands see it inactive before the
    // host is gone.
    if (bot.commands) bot.commands->active = false;
  }
  // Members would otherwise be destroyed in reverse order, bots before engines; this ends the
  // engines while the rest of Private still exists.
  d->engines.clear();
}

int ScriptHost::load(const QStringList& files) {
  // Engines a running dispatch or command still holds stay alive until it ends, but are no longer
  // listed.
  d->engines.clear();
  d->files = files;
  // A script's load can lead to this host being deleted; then the loop returns at once without
  // touching `d`.
  const QPointer<ScriptHost> alive = this;
  int loaded = 0;
  for (const QString& file : files) {
    auto engine = std::make_shared<ScriptEngine>(file, *d, d->options.limitMs);
    // In the list while it loads: its commands meet those of the scripts before it.
    d->engines.push_back(engine);
    const bool ok = engine->load();
    if (!alive) return loaded;
    if (ok) {
      ++loaded;
    } else {
      // A failed file leaves no commands behind. With three files where the second fails, the list
      // holds the first and third and 2 is returned.
      std::erase(d->engines, engine);
    }
  }
  return loaded;
}

QStringList ScriptHost::files() const { return d->files; }

QStringList ScriptHost::running() const {
  QStringList list;
  for (const auto& engine : d->engines) {
    // A stopped engine stays in the list until the next load, but is not counted as running.
    if (!engine->stopped()) list.append(engine->path());
  }
  return list;
}

void ScriptHost::addBot(int id, Quorvane& component) {
  // Re-adding an id drops the old record, including its keeper link; setKeeper must be called
  // again for commands.
  removeBot(id);
  Private::Bot& bot = d->bots[id];
  bot.component = &component;
  // A fresh context object, so connections from a replaced component cannot reach this record.
  bot.links = std::make_unique<QObject>();
  d->link(id, component);
}

void ScriptHost::removeBot(int id) {
  const auto it = d->bots.find(id);
  if (it == d->bots.end()) return;
  if (it->second.commands) it->second.commands->active = false;
  d->bots.erase(it);
}

void ScriptHost::setKeeper(int id, keeper::Keeper* keeper) {
  const auto it = d->bots.find(id);
  if (it == d->bots.end()) return;
  Private::Bot& bot = it->second;
  // The old keeper may be gone already: it is not touched, its commands just fall silent.
  if (bot.commands) bot.commands->active = false;
  // Only the host's reference goes; the old keeper may still hold the object, now inactive.
  bot.commands.reset();
  if (!keeper) return;
  bot.commands = std::make_shared<Private::BotCommands>();
  bot.commands->host = this;
  bot.commands->bot = id;
  // The keeper shares ownership, so the object can outlive both the bot and the host.
  keeper->SetExtraCommands(bot.commands);
}

}  // namespace scripting
