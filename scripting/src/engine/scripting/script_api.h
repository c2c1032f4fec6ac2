// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

namespace scripting {

class ScriptEngine;

// The natives behind a script's API (prelude.js wraps them). Each checks what
// the script gave it and throws a JavaScript error when it cannot do it.
class ScriptApi : public QObject {
  Q_OBJECT
public:
  explicit ScriptApi(ScriptEngine& engine) : m_engine(engine) {}

  Q_INVOKABLE void print(const QString& text);
  Q_INVOKABLE void problem(const QJSValue& error);
  Q_INVOKABLE void listen(const QString& event);

  Q_INVOKABLE QString botName(int bot) const;
  Q_INVOKABLE QString botChannel(int bot) const;
  Q_INVOKABLE bool botIsOperator(int bot) const;
  Q_INVOKABLE QJSValue botUsers(int bot) const;
  Q_INVOKABLE void say(int bot, const QString& text);
  Q_INVOKABLE void whisper(int bot, const QString& name, const QString& text);
  Q_INVOKABLE void remove(int bot, bool ban, const QString& name, const QString& reason);
  Q_INVOKABLE void command(int bot, const QString& line);

  Q_INVOKABLE QJSValue botFriends(int bot) const;
  Q_INVOKABLE QJSValue botClanMembers(int bot) const;
  Q_INVOKABLE QJSValue botClan(int bot) const;
  // A friend's account or a clan member's name for the call `what` (addFriend, ...).
  Q_INVOKABLE void nameCall(int bot, const QString& what, const QString& name);
  Q_INVOKABLE void setClanMotd(int bot, const QString& text);
  Q_INVOKABLE void setClanRank(int bot, const QString& name, double rank);
  Q_INVOKABLE void answerClanInvitation(int bot, double id, bool accept);

  Q_INVOKABLE void startTimer(int id, double ms, bool repeat);
  Q_INVOKABLE void stopTimer(int id);

  Q_INVOKABLE QJSValue storageGet(const QString& key);
  Q_INVOKABLE void storageSet(const QString& key, const QString& json);
  Q_INVOKABLE void storageRemove(const QString& key);

  Q_INVOKABLE QString addCommand(const QString& name, double leastRank, const QString& help);

private:
  // Whether a text is short enough to send; throws when not.
  bool fits(const QString& text, const char* what);
  // Sends a friends or clan call within this second's allowance.
  void act(const char* what, int bot, int action, const QString& subject, qint32 number = 0, bool accept = false);

  ScriptEngine& m_engine;
};

}  // namespace scripting
