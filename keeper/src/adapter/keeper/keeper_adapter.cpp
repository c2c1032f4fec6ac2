// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/keeper_adapter.h"

#include <quorvane/quorvane.h>

namespace keeper {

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
  connect(q, &Quorvane::BNLSConnecting, this, [this] { apply(m_keeper.Disconnected()); });
  connect(q, &Quorvane::BnetDisconnected, this, [this] { apply(m_keeper.Disconnected()); });
  connect(q, &Quorvane::ChatLeft, this, [this](qint64 Ticket) { apply(m_keeper.ChatLeft(Ticket)); });
  connect(q, &Quorvane::ChatDropped, this, [this](qint64 Ticket) { apply(m_keeper.ChatDropped(Ticket)); });

  m_keeper.SetLaterOutputs([self = QPointer<KeeperAdapter>(this)](const Output& out) {
    if (self) self->apply(out);
  });

  m_heartbeat.setInterval(Keeper::kHeartbeatMs);
  connect(&m_heartbeat, &QTimer::timeout, this, [this] { apply(m_keeper.Heartbeat()); });
  m_heartbeat.start();
}

KeeperAdapter::~KeeperAdapter() { m_keeper.SetLaterOutputs({}); }

bool KeeperAdapter::OwnerLine(const QByteArray& line) {
  const Output out = m_keeper.OwnerLine(line);
  apply(out);
  return out.Command;
}

void KeeperAdapter::Refresh() { apply(m_keeper.Refresh()); }

void KeeperAdapter::apply(const Output& out) {
  // The host may delete the component, or this adapter, from inside any event
  // that a line sent here raises, or from a notice.
  const QPointer<KeeperAdapter> self = this;
  for (const Action& action : out.Actions) {
    if (!self || !m_component) return;
    switch (action.kind) {
      case Action::Kind::Removal: m_component->SendRemoval(action.User, action.Line); break;
      case Action::Kind::Chat: m_component->SendChat(action.Line, action.Ticket); break;
      case Action::Kind::Command: m_component->Send(action.Line); break;
    }
  }
  for (const Notice& notice : out.Notices) {
    if (!self) return;
    emit KeeperNotice(notice);
  }
  if (self && out.ConfigChanged) emit ConfigChanged(m_keeper.Config());
}

}  // namespace keeper
