// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scripted conversations with a keeper: each step is one chat event (or one
// owner line) and the lines it must give, rendered as text so a mismatch reads
// at a glance:
//   "remove USER: LINE"   a removal of USER
//   "say: LINE"           a chat line (a whisper is "say: /w NAME text")
//   "command: LINE"       a server command the keeper made itself
//   "clan KIND ... #T"    a clan request with its ticket T ("clan rank Bob 2 #1")
//   "done WHO -> WHOM: WHAT", "refused ...", "answer ...", "problem ..."  notices,
//   WHO being "on-sight", "owner" or the asker's name.

#include "keeper/keeper.h"
#include "keeper/sqlite_users_store.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace keeper_test {

struct Step {
  QByteArray label;
  std::function<keeper::Output(keeper::Keeper&)> event;
  QByteArrayList actions;
  std::optional<QByteArrayList> notices;  // checked only where given
  std::optional<bool> command;            // for owner lines

  Step Gives(QByteArrayList a) && {
    actions = std::move(a);
    return std::move(*this);
  }
  Step Notes(QByteArrayList n) && {
    notices = std::move(n);
    return std::move(*this);
  }
  Step IsCommand(bool c) && {
    command = c;
    return std::move(*this);
  }
};

inline QByteArray Render(const keeper::Action& a) {
  using K = keeper::Action::Kind;
  const QByteArray ticket = " #" + QByteArray::number(a.Ticket);
  switch (a.kind) {
    case K::Removal: return "remove " + a.User + ": " + a.Line;
    case K::Command: return "command: " + a.Line;
    case K::Chat: break;
    case K::ClanMembers: return "clan members";
    case K::ClanInvite: return "clan invite " + a.User + ticket;
    case K::ClanRemove: return "clan remove " + a.User + ticket;
    case K::ClanRank: return "clan rank " + a.User + ' ' + QByteArray::number(a.ClanRank) + ticket;
    case K::ClanSetMotd: return "clan motd set " + a.Line + ticket;
    case K::ClanReadMotd: return "clan motd read" + ticket;
  }
  return "say: " + a.Line;
}

inline QByteArray Render(const keeper::Notice& n) {
  using K = keeper::Notice::Kind;
  using F = keeper::Notice::From;
  QByteArray text = n.kind == K::Done      ? "done"
                    : n.kind == K::Refused ? "refused"
                    : n.kind == K::Answer  ? "answer"
                                           : "problem";
  text += ' ';
  text += n.from == F::OnSight ? QByteArray("on-sight") : n.from == F::Owner ? QByteArray("owner") : n.Asker;
  if (!n.For.isEmpty()) text += " -> " + n.For;
  return text + ": " + n.What;
}

// Runs the step's event on the keeper and checks what it gave against the step.
inline void RunStep(const Step& step, keeper::Keeper& keeper) {
  SCOPED_TRACE(step.label.toStdString());
  const keeper::Output out = step.event(keeper);
  QByteArrayList actions;
  for (const keeper::Action& a : out.Actions) actions << Render(a);
  EXPECT_EQ(actions, step.actions);
  if (step.notices) {
    QByteArrayList notices;
    for (const keeper::Notice& n : out.Notices) notices << Render(n);
    EXPECT_EQ(notices, *step.notices);
  }
  if (step.command) {
    EXPECT_EQ(out.Command, *step.command);
  }
}

inline Step Event(QByteArray label, std::function<keeper::Output(keeper::Keeper&)> event) {
  return Step{std::move(label), std::move(event), {}, std::nullopt, std::nullopt};
}
inline Step Logon(QByteArray n) {
  return Event("logon " + n, [n](keeper::Keeper& k) { return k.LoggedOnAs(n); });
}
inline Step Enter(QByteArray c) {
  return Event("enter " + c, [c](keeper::Keeper& k) { return k.JoinedChannel(c); });
}
inline Step In(QByteArray n, qint32 flags = 0) {
  return Event("in " + n, [n, flags](keeper::Keeper& k) { return k.UserInChannel(n, flags); });
}
inline Step Joins(QByteArray n, qint32 flags = 0) {
  return Event("joins " + n, [n, flags](keeper::Keeper& k) { return k.UserJoins(n, flags); });
}
inline Step Leaves(QByteArray n) {
  return Event("leaves " + n, [n](keeper::Keeper& k) { return k.UserLeaves(n); });
}
inline Step Flags(QByteArray n, qint32 flags) {
  return Event("flags " + n, [n, flags](keeper::Keeper& k) { return k.FlagsUpdate(n, flags); });
}
inline Step Talk(QByteArray n, QByteArray t) {
  return Event(n + " says " + t, [n, t](keeper::Keeper& k) { return k.UserTalk(n, t); });
}
inline Step Whisper(QByteArray n, QByteArray t) {
  return Event(n + " whispers " + t, [n, t](keeper::Keeper& k) { return k.WhisperFromUser(n, t); });
}
inline Step Emote(QByteArray n, QByteArray t) {
  return Event(n + " emotes " + t, [n, t](keeper::Keeper& k) { return k.UserEmote(n, t); });
}
inline Step Error(QByteArray t) {
  return Event("error " + t, [t](keeper::Keeper& k) { return k.ServerError(t); });
}
// The host's periodic refresh, while the server says nothing for a few seconds.
inline Step Quiet() {
  return Event("the server says nothing", [](keeper::Keeper& k) {
    keeper::Output all;
    for (int i = 0; i < 5; ++i) {
      keeper::Output out = k.Refresh();
      for (keeper::Action& a : out.Actions) all.Actions.push_back(std::move(a));
      for (keeper::Notice& n : out.Notices) all.Notices.push_back(std::move(n));
    }
    return all;
  });
}
inline Step Disconnect() {
  return Event("disconnected", [](keeper::Keeper& k) { return k.Disconnected(); });
}
// The bot's clan: its tag and rank at logon, then the roster the server sends.
inline Step Clan(QByteArray tag, qint32 rank) {
  return Event("clan " + tag, [tag, rank](keeper::Keeper& k) { return k.ClanInfo(tag, rank); });
}
inline Step Roster(std::vector<std::pair<QByteArray, qint32>> members) {
  return Event("roster", [members](keeper::Keeper& k) {
    keeper::Output all = k.ClanMemberList(qint32(members.size()));
    for (const auto& [name, rank] : members) {
      keeper::Output out = k.ClanMember(name, rank);
      for (keeper::Action& a : out.Actions) all.Actions.push_back(std::move(a));
    }
    return all;
  });
}
inline Step MemberGone(QByteArray n) {
  return Event("clan loses " + n, [n](keeper::Keeper& k) { return k.ClanMemberRemoved(n); });
}
inline Step MyClanRank(qint32 rank) {
  return Event("bot's clan rank " + QByteArray::number(rank),
               [rank](keeper::Keeper& k) { return k.ClanRankChanged(rank); });
}
inline Step ClanAnswer(qint64 ticket, QByteArray word, QByteArray sentence) {
  return Event("clan answer " + word, [=](keeper::Keeper& k) { return k.ClanAnswer(ticket, word, sentence); });
}
inline Step ClanMotd(qint64 ticket, QByteArray text) {
  return Event("clan motd " + text, [=](keeper::Keeper& k) { return k.ClanMotd(ticket, text); });
}
inline Step Owner(QByteArray t) {
  return Event("owner types " + t, [t](keeper::Keeper& k) { return k.OwnerLine(t); });
}

}  // namespace keeper_test
