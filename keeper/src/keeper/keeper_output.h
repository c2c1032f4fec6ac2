// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <vector>

namespace keeper {

// A line for the bot to send to the chat server.
struct Action {
  enum class Kind {
    Removal,  // a /kick or /ban: sent before waiting chat, dropped when User leaves
    Chat,     // text said in the channel, or a whisper ("/w NAME text"): never a server command
    Command,  // a server command the keeper made itself from checked parts (/unban NAME)
    // Requests to the bot's clan, made by the host's component. Each but
    // ClanMembers carries a Ticket, and its answer comes back under it
    // (Keeper::ClanAnswer, Keeper::ClanMotd).
    ClanMembers,   // asks for the clan's roster
    ClanInvite,    // invites User
    ClanRemove,    // removes User from the clan
    ClanRank,      // sets User's clan rank to ClanRank
    ClanSetMotd,   // sets the message of the day to Line
    ClanReadMotd,  // asks for the message of the day
  };
  Kind kind = Kind::Chat;
  QByteArray Line;  // the bytes to send
  QByteArray User;  // for a removal: the user it removes, as the channel shows the name
  // For chat: told back once the line has left the bot (Keeper::ChatLeft) or
  // will not (Keeper::ChatDropped); 0 for none.
  qint64 Ticket = 0;
  int ClanRank = 0;  // for Kind::ClanRank

  friend bool operator==(const Action&, const Action&) = default;
};

// A line for the host's own view: one per thing the keeper did or declined, and
// the keeper's answers to the owner's own commands.
struct Notice {
  enum class Kind {
    Done,     // the keeper acted (a removal, a change to the list, a greeting, mail)
    Refused,  // a command was not carried out, and why
    Answer,   // an answer to the owner at the keyboard
    Problem,  // the database failed; the change was not made
  };
  enum class From {
    OnSight,  // the keeper by itself: a join, a status change
    Owner,    // the owner, through the host's input
    User,     // a user in chat, named by Asker
  };
  Kind kind = Kind::Done;
  From from = From::User;
  QByteArray Asker;  // who asked: the user's name; empty on sight and for the owner
  QByteArray What;   // what was done, or why not
  QByteArray For;    // whom it concerns (the user acted on), or empty

  friend bool operator==(const Notice&, const Notice&) = default;
};

// What one event gave.
struct Output {
  std::vector<Action> Actions;
  std::vector<Notice> Notices;
  // For an owner's line: it was a keeper command, and must not go to the server.
  bool Command = false;
  // The trigger or the greeting changed (Keeper::Config()); the host saves it.
  bool ConfigChanged = false;

  bool Empty() const { return Actions.empty() && Notices.empty() && !Command && !ConfigChanged; }
};

}  // namespace keeper
