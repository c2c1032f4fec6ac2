// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/keeper_adapter.h"

#include <quorvane/quorvane.h>

namespace keeper {

// Connects each component signal the keeper needs to the matching keeper call and passes whatever
// the keeper returns through apply. It also gives the keeper a callback for outputs it makes
// later, and starts the heartbeat. Every connection uses this adapter as its context, so they all
// end when the adapter is deleted.
KeeperAdapter::KeeperAdapter(Keeper& keeper, Quorvane& component, QObject* parent)
    : QObject(parent), m_keeper(keeper), m_component(&component) {
  Quorvane* q = &component;
  // Events the host makes up with SimulateEvent are for trying the host's view:
  // the keeper acts only on what the server says.
  connect(q, &Quorvane::LoggedOnAs, this, [this](const QByteArray& Username, const QByteArray&, const QByteArray&) {
    // The voice of a channel is claimed for this server's channel.
    if (m_component) m_keeper.SetServer(m_component->Server());
    apply(m_keeper.LoggedOnAs(Username));
  });
  connect(q, &Quorvane::JoinedChannel, this, [this](const QByteArray& ChannelName, qint32, bool SimulatedEvent) {
    if (!SimulatedEvent) apply(m_keeper.JoinedChannel(ChannelName));
  });
  connect(q, &Quorvane::UserInChannel, this,
          [this](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                 const QByteArray& Product, bool SimulatedEvent) {
            // The flags go to the keeper twice: once on their own, and once inside the user's
            // description with product, statstring message and ping.
            if (!SimulatedEvent) apply(m_keeper.UserInChannel(Username, flags, {Product, Message, Ping, flags}));
          });
  connect(q, &Quorvane::UserJoins, this,
          [this](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                 const QByteArray& Product, bool SimulatedEvent) {
            if (!SimulatedEvent) apply(m_keeper.UserJoins(Username, flags, {Product, Message, Ping, flags}));
          });
  connect(q, &Quorvane::UserLeaves, this, [this](const QByteArray& Username, qint32, bool SimulatedEvent) {
    if (!SimulatedEvent) apply(m_keeper.UserLeaves(Username));
  });
  connect(q, &Quorvane::UserTalk, this,
          [this](const QByteArray& Username, qint32, const QByteArray& Message, qint32, bool SimulatedEvent) {
            if (!SimulatedEvent) apply(m_keeper.UserTalk(Username, Message));
          });
  connect(q, &Quorvane::WhisperFromUser, this,
          [this](const QByteArray& Username, qint32, const QByteArray& Message, bool SimulatedEvent) {
            if (!SimulatedEvent) apply(m_keeper.WhisperFromUser(Username, Message));
          });
  connect(q, &Quorvane::UserEmote, this,
          [this](const QByteArray& Username, qint32, const QByteArray& Message, bool SimulatedEvent) {
            if (!SimulatedEvent) apply(m_keeper.UserEmote(Username, Message));
          });
  connect(q, &Quorvane::FlagsUpdate, this,
          [this](const QByteArray& Username, qint32 flags, const QByteArray&, qint32, bool SimulatedEvent) {
            if (!SimulatedEvent) apply(m_keeper.FlagsUpdate(Username, flags));
          });
  connect(q, &Quorvane::ServerInfo, this, [this](const QByteArray& Message, bool SimulatedEvent) {
    if (!SimulatedEvent) apply(m_keeper.ServerInfo(Message));
  });
  connect(q, &Quorvane::ServerError, this, [this](const QByteArray& Message, bool SimulatedEvent) {
    if (!SimulatedEvent) apply(m_keeper.ServerError(Message));
  });
  // A new logon, or the connection lost: the bot is in no channel and holds no status.
  connect(q, &Quorvane::BNLSConnecting, this, [this] { disconnected(); });
  connect(q, &Quorvane::BnetDisconnected, this, [this] { disconnected(); });
  connect(q, &Quorvane::ClanInfo, this,
          [this](const QByteArray& Tag, qint32 Rank, const QByteArray&) { apply(m_keeper.ClanInfo(Tag, Rank)); });
  connect(q, &Quorvane::ClanMemberList, this, [this](qint32, qint32 Count) { apply(m_keeper.ClanMemberList(Count)); });
  // ClanMember and ClanMemberUpdate share this one lambda, so a listed member and an updated
  // member reach the keeper the same way, by name and rank only.
  const auto member = [this](const QByteArray& Username, qint32 Rank, const QByteArray&, qint32, const QByteArray&,
                             const QByteArray&) { apply(m_keeper.ClanMember(Username, Rank)); };
  connect(q, &Quorvane::ClanMember, this, member);
  connect(q, &Quorvane::ClanMemberUpdate, this, member);
  connect(q, &Quorvane::ClanMemberRemoved, this,
          [this](const QByteArray& Username) { apply(m_keeper.ClanMemberRemoved(Username)); });
  connect(q, &Quorvane::ClanRankChanged, this, [this](qint32, qint32 NewRank, const QByteArray&, const QByteArray&) {
    apply(m_keeper.ClanRankChanged(NewRank));
  });
  // Answers to the keeper's clan requests, known by their cookies; others are the host's.
  connect(q, &Quorvane::ClanResult, this,
          [this](qint32 Cookie, const QByteArray&, const QByteArray&, qint32, const QByteArray& Word,
                 const QByteArray& Description, const QList<QByteArray>&) {
            // A cookie that is not in the map belongs to a request the host made itself. A cookie
            // that is found is erased before the answer is applied, so a second answer with the
            // same cookie is ignored.
            const auto it = m_clanCookies.find(Cookie);
            if (it == m_clanCookies.end()) return;
            const qint64 ticket = *it;
            m_clanCookies.erase(it);
            apply(m_keeper.ClanAnswer(ticket, Word, Description));
          });
  connect(q, &Quorvane::ClanMOTD, this, [this](qint32 Cookie, const QByteArray& Message) {
    const auto it = m_clanCookies.find(Cookie);
    if (it == m_clanCookies.end()) return;
    const qint64 ticket = *it;
    m_clanCookies.erase(it);
    apply(m_keeper.ClanMotd(ticket, Message));
  });
  connect(q, &Quorvane::ChatLeft, this, [this](qint64 Ticket) { apply(m_keeper.ChatLeft(Ticket)); });
  connect(q, &Quorvane::ChatDropped, this, [this](qint64 Ticket) { apply(m_keeper.ChatDropped(Ticket)); });

  // The callback holds only a QPointer, so an output the keeper produces after this adapter is
  // gone is dropped rather than applied.
  m_keeper.SetLaterOutputs([self = QPointer<KeeperAdapter>(this)](const Output& out) {
    if (self) self->apply(out);
  });

  // Each heartbeat applies the keeper's output like any event. The timer is a member, so it stops
  // with the adapter.
  m_heartbeat.setInterval(Keeper::kHeartbeatMs);
  connect(&m_heartbeat, &QTimer::timeout, this, [this] { apply(m_keeper.Heartbeat()); });
  m_heartbeat.start();
}

// The keeper outlives the adapter, so its later-output callback is cleared here. Otherwise it
// would keep a callback aimed at a deleted object.
KeeperAdapter::~KeeperAdapter() { m_keeper.SetLaterOutputs({}); }

// The output is applied before this returns, so the keeper's answer is already emitted as a
// KeeperNotice when the host learns the line was a command.
bool KeeperAdapter::OwnerLine(const QByteArray& line) {
  const Output out = m_keeper.OwnerLine(line);
  apply(out);
  return out.Command;
}

void KeeperAdapter::Refresh() { apply(m_keeper.Refresh()); }

// Reached from both BNLSConnecting and BnetDisconnected.
void KeeperAdapter::disconnected() {
  // Cookies are the connection's: none of its answers can come now.
  m_clanCookies.clear();
  apply(m_keeper.Disconnected());
}

// A cookie of 0 means nothing went out. Example: an invite that returns cookie 17 stores 17 ->
// ticket and waits for ClanResult, while one that returns 0 gets the NotSent answer at once.
// ClanMembers keeps no cookie because its list arrives through ClanMemberList and ClanMember.
Output KeeperAdapter::clanRequest(const Action& action) {
  qint32 cookie = 0;
  switch (action.kind) {
    case Action::Kind::ClanMembers: m_component->RequestClanMembers(); return {};
    case Action::Kind::ClanInvite: cookie = m_component->InviteToClan(action.User); break;
    case Action::Kind::ClanRemove: cookie = m_component->RemoveClanMember(action.User); break;
    case Action::Kind::ClanRank: cookie = m_component->SetClanRank(action.User, action.ClanRank); break;
    case Action::Kind::ClanReadMotd: cookie = m_component->RequestClanMOTD(); break;
    case Action::Kind::ClanSetMotd:
      // Servers do not answer it: sent is done.
      if (m_component->SetClanMOTD(action.Line)) return m_keeper.ClanAnswer(action.Ticket, "Success", "Done.");
      // A SetClanMOTD that returns false leaves the cookie at 0, so it ends in the NotSent answer
      // below.
      break;
    default: return {};
  }
  if (cookie != 0) {
    m_clanCookies.insert(cookie, action.Ticket);
    return {};
  }
  return m_keeper.ClanAnswer(action.Ticket, "NotSent",
                             "The request could not be sent: not connected, or a name the "
                             "server cannot take.");
}

// Works in a fixed order: actions first, then notices, then ConfigChanged, and last the answers to
// clan requests that failed. Each answer goes through this same path again.
void KeeperAdapter::apply(const Output& out) {
  // The host may delete the component, or this adapter, from inside any event
  // that a line sent here raises, or from a notice.
  const QPointer<KeeperAdapter> self = this;
  // A clan request that could not go out is answered once these are sent.
  std::vector<Output> answers;
  for (const Action& action : out.Actions) {
    // This is checked before every action, because any send may delete the adapter or the
    // component. Once either is gone, the remaining actions, notices and answers are all dropped.
    if (!self || !m_component) return;
    switch (action.kind) {
      case Action::Kind::Removal: m_component->SendRemoval(action.User, action.Line); break;
      case Action::Kind::Chat: m_component->SendChat(action.Line, action.Ticket); break;
      case Action::Kind::Command: m_component->Send(action.Line); break;
      default:
        // Any kind other than these three is a clan request. Answers to requests that could not be
        // sent are held back, so the host sees this output's notices before them.
        if (Output answer = clanRequest(action); !answer.Empty()) answers.push_back(std::move(answer));
        break;
    }
  }
  for (const Notice& notice : out.Notices) {
    if (!self) return;
    emit KeeperNotice(notice);
  }
  // The config is read from the keeper at the time of emitting, so it carries every change this
  // output made.
  if (self && out.ConfigChanged) emit ConfigChanged(m_keeper.Config());
  for (const Output& answer : answers) {
    if (!self) return;
    // A recursive call. An answer carries no clan request of its own here, so this depth stays at
    // one.
    apply(answer);
  }
}

}  // namespace keeper
