// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/keeper.h"
#include "keeper/name_rules.h"

#include <QByteArray>
#include <QHash>

#include <optional>
#include <vector>

namespace keeper {

// The bot's clan as the server told it, and the clan requests waiting for
// the server's answer.
struct Keeper::ClanState {
  struct Member {
    QByteArray name;  // as the server gave it
    int rank = 0;
  };
  // A request sent for a command; answered once its result comes back.
  struct Request {
    enum class What { Invite, Remove, Promote, Demote, SetMotd, ReadMotd };
    What what = What::Invite;
    Asker asker;
    QByteArray target;  // the member or invitee
    int rank = 0;       // the clan rank asked for
  };

  // Requests waiting at once: more are refused until some are answered.
  static constexpr int kMaxWaiting = 32;

  QByteArray tag;       // empty: in no clan, or not told yet
  int selfRank = -1;    // the bot's own clan rank
  bool listed = false;  // the roster has come
  std::vector<Member> members;

  QHash<qint64, Request> waiting;  // by the ticket of the request's action
  qint64 nextTicket = 1;

  const Member* Find(const QByteArray& account) const {
    for (const Member& m : members) {
      if (SameName(m.name, account)) return &m;
    }
    return nullptr;
  }
  void Put(const QByteArray& name, int rank) {
    for (Member& m : members) {
      if (SameName(m.name, name)) {
        m.rank = rank;
        return;
      }
    }
    members.push_back({name, rank});
  }
  void Drop(const QByteArray& name) {
    std::erase_if(members, [&](const Member& m) { return SameName(m.name, name); });
  }
  // The bot left its clan, or the connection closed.
  void Forget() {
    tag.clear();
    selfRank = -1;
    listed = false;
    members.clear();
  }
};

}  // namespace keeper
