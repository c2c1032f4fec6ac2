// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_event.h"
#include "scripting/bot_state.h"
#include "scripting/script_message.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

// What a script host and its runner say to each other, one frame each
// (frames.h). The runner is told the bots' events in order and answers with
// what the scripts do; the host carries that out.
namespace scripting::protocol {

// Host to runner.
struct Load {
  qint32 limitMs = 250;
  QString storageFile;  // the users database; empty: values in memory, mirrored to the host
  QStringList files;
};
struct Snapshot {  // a bot as the host knows it (empty: the bot is gone)
  qint32 bot = -1;
  BotState state;
};
struct Event {
  BotEvent event;
};
struct RunCommand {
  qint64 request = 0;
  qint32 bot = -1;
  QString name;
  ChannelUser asker;
  QString args;
};
struct Ping {
  qint64 serial = 0;
};
struct Seed {  // a value kept in the host's memory, for a runner that keeps none
  QString script, key, value;
};
using ToRunner = std::variant<Load, Snapshot, Event, RunCommand, Ping, Seed>;

// Runner to host.
struct Message {
  ScriptMessage message;
};
struct Say {
  qint32 bot = -1;
  QString line;
};
struct Whisper {
  qint32 bot = -1;
  QString name, line;
};
struct Command {
  qint32 bot = -1;
  QString line;
};
struct Removal {
  qint32 bot = -1;
  bool ban = false;
  QString name, reason;
};
struct ScriptCommand {
  QString name;  // lower case
  qint32 rank = 0;
  QString help;
};
struct State {  // after each change of what runs
  QStringList running;
  std::vector<ScriptCommand> commands;
};
struct Loading {  // the runner starts on the load's file of this index
  qint32 index = 0;
};
struct Loaded {
  qint32 count = 0;
};
struct Answer {
  qint64 request = 0;
  QString text;
};
struct Pong {
  qint64 serial = 0;
};
struct ValueChanged {
  QString script, key;
  std::optional<QString> value;  // none: removed
};
struct StorageFailed {  // the users database cannot be opened: values are kept in memory
  QString error;
};
struct FriendsAndClanCall {  // a script acts on the bot's friends or clan
  enum class Action : quint8 {
    AddFriend,
    RemoveFriend,
    PromoteFriend,
    SetClanMotd,
    InviteToClan,
    RemoveClanMember,
    SetClanRank,
    AnswerClanInvitation,
  };
  static constexpr quint8 kLastAction = quint8(Action::AnswerClanInvitation);
  // The longest message of the day sent: well inside one packet as UTF-8.
  static constexpr qsizetype kMaxMotd = 2000;
  qint32 bot = -1;
  Action action = Action::AddFriend;
  QString subject;    // the account or member; the message of the day
  qint32 number = 0;  // the rank; the invitation's id
  bool accept = false;
};
using FromRunner = std::variant<Message, Say, Whisper, Command, Removal, State, Loading, Loaded, Answer, Pong,
                                ValueChanged, StorageFailed, FriendsAndClanCall>;

// Each message as a whole frame, length in front.
QByteArray encode(const ToRunner& message);
QByteArray encode(const FromRunner& message);
// A frame's body read back; none when it is not a whole, well-formed message.
std::optional<ToRunner> decodeToRunner(const QByteArray& body);
std::optional<FromRunner> decodeFromRunner(const QByteArray& body);

}  // namespace scripting::protocol
