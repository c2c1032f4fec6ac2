// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/script_api.h"

#include "scripting/chat_lines.h"
#include "scripting/event_records.h"
#include "scripting/script_engine.h"

#include "keeper/keeper.h"
#include "keeper/script_values.h"

#include <QJSEngine>
#include <QRegularExpression>

#include <cmath>

namespace scripting {

namespace {

// The longest kick or ban reason sent; the keeper keeps to the same.
constexpr qsizetype kMaxReason = 100;
using Call = protocol::FriendsAndClanCall;

// Whole numbers a script gave, within the range given.
bool whole(double value, double least, double most) {
  return std::isfinite(value) && value >= least && value <= most && value == std::floor(value);
}

}  // namespace

// The text is cut to kMaxPrint characters and "..." is added, so a 2500-character print arrives as
// its first 2000 characters plus "..."; message() then applies the per-second cap.
void ScriptApi::print(const QString& text) {
  m_engine.message(ScriptMessage::Kind::Print, text.size() > ScriptEngine::kMaxPrint
                                                   ? text.left(ScriptEngine::kMaxPrint) + QStringLiteral("...")
                                                   : text);
}

void ScriptApi::problem(const QJSValue& error) { m_engine.problem(error); }

// The events form a set, so listening twice to one event changes nothing; the engine checks this
// set before each delivery, and stop() empties it.
void ScriptApi::listen(const QString& event) { m_engine.m_events.insert(event); }

// The host gives null for a bot id it has no state for, and the script then gets an empty string;
// the next two getters do the same.
QString ScriptApi::botName(int bot) const {
  const BotState* state = m_engine.m_host.bot(bot);
  return state ? state->name : QString();
}

QString ScriptApi::botChannel(int bot) const {
  const BotState* state = m_engine.m_host.bot(bot);
  return state ? state->channel : QString();
}

bool ScriptApi::botIsOperator(int bot) const {
  const BotState* state = m_engine.m_host.bot(bot);
  return state && state->isOperator();
}

// Each user becomes a five-element array in the order name, product, flags, ping, description,
// which is the same order runCommand gives the asker; an unknown bot gives an empty array.
QJSValue ScriptApi::botUsers(int bot) const {
  QJSEngine& js = *m_engine.m_engine;
  const BotState* state = m_engine.m_host.bot(bot);
  const quint32 count = state ? quint32(state->users.size()) : 0;
  QJSValue list = js.newArray(count);
  for (quint32 i = 0; i < count; ++i) {
    const ChannelUser& user = state->users[i];
    QJSValue entry = js.newArray(5);
    entry.setProperty(0, user.name);
    entry.setProperty(1, user.product);
    entry.setProperty(2, user.flags);
    entry.setProperty(3, user.ping);
    entry.setProperty(4, user.description);
    list.setProperty(i, entry);
  }
  return list;
}

// The length is counted in UTF-16 characters. On failure the error is thrown into the script and
// false tells the caller to return without sending anything.
bool ScriptApi::fits(const QString& text, const char* what) {
  if (text.size() <= ScriptEngine::kMaxSent) return true;
  m_engine.throwError(QStringLiteral("%1: a text has at most %2 characters; not sent")
                          .arg(QLatin1String(what))
                          .arg(ScriptEngine::kMaxSent));
  return false;
}

void ScriptApi::say(int bot, const QString& text) {
  if (!fits(text, "bot.say")) return;
  // Every line is checked before any is sent, so a text whose third line is a server command sends
  // none of its lines; the error quotes only that line's first word.
  const QStringList lines = chatLines(text);
  for (const QString& line : lines) {
    if (!maySay(line)) {
      return m_engine.throwError(QStringLiteral("bot.say cannot send server commands (\"%1\"); use bot.command")
                                     .arg(line.section(u' ', 0, 0)));
    }
  }
  // The allowance is taken for all lines at once: with 48 of 50 lines used this second, a
  // three-line say fails whole rather than sending two lines.
  if (!m_engine.mayOnlySend(int(lines.size()), "bot.say")) return;
  for (const QString& line : lines) m_engine.m_host.say(bot, line);
}

void ScriptApi::whisper(int bot, const QString& name, const QString& text) {
  // The name is checked before the text's length, so a bad name throws even when the text is also
  // too long.
  if (!validUserName(name)) return m_engine.throwError(QStringLiteral("bot.whisper: \"%1\" is no user name").arg(name));
  if (!fits(text, "bot.whisper")) return;
  const QStringList lines = chatLines(text);
  if (!m_engine.mayOnlySend(int(lines.size()), "bot.whisper")) return;
  for (const QString& line : lines) m_engine.m_host.whisper(bot, name, line);
}

void ScriptApi::remove(int bot, bool ban, const QString& name, const QString& reason) {
  const char* verb = ban ? "ban" : "kick";
  if (!validUserName(name)) {
    return m_engine.throwError(QStringLiteral("bot.%1: \"%2\" is no user name").arg(QLatin1String(verb), name));
  }
  // The reason is flattened to one line, trimmed and cut to kMaxReason, and an empty reason is
  // still sent; a kick or ban costs one line of the allowance.
  const QString why = oneLine(reason).trimmed().left(kMaxReason);
  if (!m_engine.mayOnlySend(1, ban ? "bot.ban" : "bot.kick")) return;
  m_engine.m_host.removal(bot, ban, name, why);
}

void ScriptApi::command(int bot, const QString& line) {
  if (!fits(line, "bot.command")) return;
  // The line must come back from chatLines as itself and nothing else, so any text that chatLines
  // splits, changes or drops is refused.
  if (chatLines(line) != QStringList{line}) {
    return m_engine.throwError(
        QStringLiteral("bot.command takes one line: no line breaks, no control characters, not empty"));
  }
  if (!m_engine.mayOnlySend(1, "bot.command")) return;
  m_engine.m_host.command(bot, line);
}

QJSValue ScriptApi::botFriends(int bot) const {
  QVariantList list;
  if (const BotState* state = m_engine.m_host.bot(bot)) {
    // Each friend is turned into a map by friendRecord and converted as a whole; an unknown bot
    // gives an empty list.
    for (const Friend& f : state->friends) list.append(friendRecord(f));
  }
  return m_engine.m_engine->toScriptValue(list);
}

QJSValue ScriptApi::botClanMembers(int bot) const {
  QVariantList list;
  if (const BotState* state = m_engine.m_host.bot(bot)) {
    for (const ClanMember& m : state->clanMembers) list.append(memberRecord(m));
  }
  return m_engine.m_engine->toScriptValue(list);
}

QJSValue ScriptApi::botClan(int bot) const {
  const BotState* state = m_engine.m_host.bot(bot);
  // The result is null both for an unknown bot and when clanRecord finds no clan.
  const std::optional<QVariantMap> clan = state ? clanRecord(*state) : std::nullopt;
  return clan ? m_engine.m_engine->toScriptValue(*clan) : QJSValue(QJSValue::NullValue);
}

void ScriptApi::act(const char* what, int bot, int action, const QString& subject, qint32 number, bool accept) {
  // The allowance is checked last: callers validate their arguments first, so rejected arguments
  // cost nothing from this second's lines.
  if (!m_engine.mayOnlySend(1, what)) return;
  m_engine.m_host.friendsAndClan({bot, Call::Action(action), subject, number, accept});
}

void ScriptApi::nameCall(int bot, const QString& what, const QString& name) {
  // The string `what` selects the action from this table and also labels the error. A `what` that
  // matches no entry sends nothing and throws nothing.
  static const std::pair<const char*, Call::Action> kCalls[] = {
      {"bot.addFriend", Call::Action::AddFriend},
      {"bot.removeFriend", Call::Action::RemoveFriend},
      {"bot.promoteFriend", Call::Action::PromoteFriend},
      {"bot.inviteToClan", Call::Action::InviteToClan},
      {"bot.removeClanMember", Call::Action::RemoveClanMember},
  };
  for (const auto& [call, action] : kCalls) {
    if (what != QLatin1String(call)) continue;
    if (!validUserName(name)) {
      return m_engine.throwError(QStringLiteral("%1: \"%2\" is no user name").arg(what, name.left(64)));
    }
    return act(call, bot, int(action), name);
  }
}

void ScriptApi::setClanMotd(int bot, const QString& text) {
  // The length is checked before the one-line rule, and a rejected text takes nothing from the
  // allowance.
  if (text.size() > Call::kMaxMotd) {
    return m_engine.throwError(
        QStringLiteral("bot.setClanMotd: a message of the day has at most %1 characters; not sent")
            .arg(Call::kMaxMotd));
  }
  if (oneLine(text) != text) {
    return m_engine.throwError(
        QStringLiteral("bot.setClanMotd takes one line: no line breaks, no control characters; not sent"));
  }
  act("bot.setClanMotd", bot, int(Call::Action::SetClanMotd), text);
}

void ScriptApi::setClanRank(int bot, const QString& name, double rank) {
  if (!validUserName(name)) {
    return m_engine.throwError(QStringLiteral("bot.setClanRank: \"%1\" is no user name").arg(name.left(64)));
  }
  // Only 0, 1, 2, 3 or 4 pass, so the conversion to qint32 is exact; 2.5, -1 or 5 throw.
  if (!whole(rank, 0, 4)) {
    return m_engine.throwError(
        QStringLiteral("bot.setClanRank: a rank is a whole number from 0 (initiate) to 4 (chieftain)"));
  }
  act("bot.setClanRank", bot, int(Call::Action::SetClanRank), name, qint32(rank));
}

void ScriptApi::answerClanInvitation(int bot, double id, bool accept) {
  // The id must be whole and within qint32's range so the cast keeps it exactly; the subject is
  // left empty for this action.
  if (!whole(id, -2147483648.0, 2147483647.0)) {
    return m_engine.throwError(QStringLiteral("bot.answerClanInvitation: the id is the invitation event's id"));
  }
  act("bot.answerClanInvitation", bot, int(Call::Action::AnswerClanInvitation), {}, qint32(id), accept);
}

// The engine applies the timer count limit and bounds the interval.
void ScriptApi::startTimer(int id, double ms, bool repeat) { m_engine.startTimer(id, ms, repeat); }

void ScriptApi::stopTimer(int id) { m_engine.stopTimer(id); }

// Values are kept under the script's file name. A missing key gives undefined; a storage failure
// throws and also returns undefined.
QJSValue ScriptApi::storageGet(const QString& key) {
  QString value;
  QString error;
  bool found = false;
  if (!m_engine.m_host.storage().GetValue(m_engine.m_name, key, &value, &found, &error)) {
    m_engine.throwError(QStringLiteral("storage.get: ") + error);
    return {};
  }
  return found ? QJSValue(value) : QJSValue();
}

void ScriptApi::storageSet(const QString& key, const QString& json) {
  // The key and the JSON text are measured in UTF-16 characters here, while the totals below count
  // UTF-8 bytes.
  if (key.size() > ScriptEngine::kMaxKey) {
    return m_engine.throwError(
        QStringLiteral("storage.set: a key has at most %1 characters").arg(ScriptEngine::kMaxKey));
  }
  if (json.size() > ScriptEngine::kMaxValue) {
    return m_engine.throwError(
        QStringLiteral("storage.set: a value has at most %1 characters as JSON").arg(ScriptEngine::kMaxValue));
  }
  keeper::ScriptValues& storage = m_engine.m_host.storage();
  QString error;
  qint64 keys = 0;
  qint64 bytes = 0;
  QString old;
  bool found = false;
  if (!storage.ValueUsage(m_engine.m_name, &keys, &bytes, &error) ||
      !storage.GetValue(m_engine.m_name, key, &old, &found, &error)) {
    return m_engine.throwError(QStringLiteral("storage.set: ") + error);
  }
  // Replacing a key first takes the old entry out of the totals. With 10000 keys stored, replacing
  // one gives 9999 + 1, which fits, while a new key gives 10001, which is refused; bytes drop by
  // the old key and value and then gain the new ones.
  if (found) {
    keys -= 1;
    bytes -= key.toUtf8().size() + old.toUtf8().size();
  }
  if (keys + 1 > ScriptEngine::kMaxStoredKeys) {
    return m_engine.throwError(QStringLiteral("storage.set: a script keeps at most %1 keys; remove some first")
                                   .arg(ScriptEngine::kMaxStoredKeys));
  }
  if (bytes + key.toUtf8().size() + json.toUtf8().size() > ScriptEngine::kMaxStoredBytes) {
    return m_engine.throwError(
        QStringLiteral("storage.set: a script keeps at most %1 bytes of keys and values (UTF-8); this does not fit")
            .arg(ScriptEngine::kMaxStoredBytes));
  }
  if (!storage.PutValue(m_engine.m_name, key, json, &error)) {
    m_engine.throwError(QStringLiteral("storage.set: ") + error);
  }
}

void ScriptApi::storageRemove(const QString& key) {
  QString error;
  if (!m_engine.m_host.storage().RemoveValue(m_engine.m_name, key, &error)) {
    m_engine.throwError(QStringLiteral("storage.remove: ") + error);
  }
}

// The name is matched as given but stored in lower case, so "Dice" and "dice" are one command.
// Adding a key this script already has replaces its entry and does not count toward kMaxCommands.
// The host reports an owner only for another script's command, so the script's own passes. The
// help text is flattened to one line and cut to 200 characters. The lower-case key is returned, or
// empty after a thrown error.
QString ScriptApi::addCommand(const QString& name, double leastRank, const QString& help) {
  static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
  const QString key = name.toLower();
  if (!kName.match(name).hasMatch()) {
    m_engine.throwError(
        QStringLiteral("commands.add: \"%1\" is no command name (1 to 32 letters, digits, - or _)").arg(name));
    return {};
  }
  if (!std::isfinite(leastRank) || leastRank < 0 || leastRank > 100 || leastRank != std::floor(leastRank)) {
    m_engine.throwError(QStringLiteral("commands.add: the least rank is a whole number from 0 to 100"));
    return {};
  }
  if (keeper::Keeper::IsOwnCommand(key.toUtf8())) {
    m_engine.throwError(QStringLiteral("commands.add: \"%1\" is one of the keeper's own commands").arg(key));
    return {};
  }
  if (!m_engine.m_commands.contains(key) && int(m_engine.m_commands.size()) >= ScriptEngine::kMaxCommands) {
    m_engine.throwError(
        QStringLiteral("commands.add: a script adds at most %1 commands").arg(ScriptEngine::kMaxCommands));
    return {};
  }
  const QString owner = m_engine.m_host.commandOwner(key);
  if (!owner.isEmpty() && owner != m_engine.m_name) {
    m_engine.throwError(QStringLiteral("commands.add: \"%1\" is taken by %2").arg(key, owner));
    return {};
  }
  m_engine.m_commands[key] = {key, int(leastRank), oneLine(help).left(200)};
  // The host's changed() schedules a fresh state so the runner's command list includes this
  // command.
  m_engine.m_host.changed();
  return key;
}

}  // namespace scripting
